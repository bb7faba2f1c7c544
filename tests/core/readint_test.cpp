// Reading integers from a stream: tokens, the rest of the line kept for the
// next read, when the input hook is asked for more, and the error codes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/handleio.h"
#include "core/readint.h"
#include "stream_fixture.h"

namespace {

class ReadIntegers : public ::testing::Test {
 protected:
  void SetUp() override { ResetIoState(); }
  void TearDown() override { ResetIoState(); }

  struct Result {
    int32_t value;
    uint16_t code;
    bool operator==(const Result&) const = default;
  };
  // One read statement: ReadInteger, then ReadEnd; the code is taken and
  // cleared as the caller's I/O check would.
  Result Read() {
    int32_t value = -1;
    ReadInteger(in.f, value);
    ReadEnd(in.f);
    Result r{value, InOutRes};
    InOutRes = 0;
    return r;
  }
  std::string Unread() const {
    return std::string(in.f.Buffer + in.f.BufPos, static_cast<size_t>(in.f.BufEnd - in.f.BufPos));
  }
  RecordingStream in;
};

TEST_F(ReadIntegers, TheRestOfALineStaysForTheNextRead) {
  in.OpenInput({"12 34\r\n", "56\r\n"});
  EXPECT_EQ(Read(), (Result{12, 0}));
  EXPECT_EQ(Unread(), " 34\r\n");
  EXPECT_EQ(in.refills, 1);
  EXPECT_EQ(Read(), (Result{34, 0}));
  EXPECT_EQ(Unread(), "\r\n");
  EXPECT_EQ(in.refills, 1);  // no wait for the second number
  // Taking the line feed, the last byte, asks for the next line at once.
  EXPECT_EQ(Read(), (Result{56, 0}));
  EXPECT_EQ(in.refills, 2);
  EXPECT_EQ(Unread(), "\r\n");
  EXPECT_EQ(in.flushes, 3);  // ReadEnd calls the flush hook every time
}

struct LinesCase {
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::pair<int32_t, uint16_t>> reads;
};

TEST_F(ReadIntegers, TokensAcrossLines) {
  const LinesCase cases[] = {
      {"empty line skipped", {"\r\n", "5\r\n"}, {{5, 0}}},
      {"blank line skipped", {" \t  \r\n", "7\r\n"}, {{7, 0}}},
      {"leading blanks", {"   \t-12\r\n"}, {{-12, 0}}},
      {"token ends at a blank", {"12 abc\r\n"}, {{12, 0}, {0, 106}}},
      {"control characters delimit", {"1\x01" "2\x7f" "\r\n"}, {{1, 0}, {0, 106}}},
      {"high bytes belong to tokens", {"5\xE9 6\r\n"}, {{0, 106}, {6, 0}}},
      {"number then end of input", {"8"}, {{8, 0}, {0, 0}}},
      {"end of input before a token", {}, {{0, 0}, {0, 0}}},
      {"limits", {"2147483647 -2147483648 2147483648\r\n"}, {{INT32_MAX, 0}, {INT32_MIN, 0}, {0, 106}}},
      {"16-bit range is the program's", {"40000 -32768 32767\r\n"}, {{40000, 0}, {-32768, 0}, {32767, 0}}},
      {"token split over two refills", {"12", "34 5\r\n"}, {{1234, 0}, {5, 0}}},
      {"ctrl-z before a token", {"\x1a" "5\r\n"}, {{0, 0}, {0, 0}}},
      {"ctrl-z ends a token", {"5\x1a" "6\r\n"}, {{5, 0}, {0, 0}}},
      {"ctrl-z after blanks", {"  \x1a" "9\r\n"}, {{0, 0}}},
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(c.name);
    in.OpenInput(c.lines);
    for (const auto& [value, code] : c.reads) EXPECT_EQ(Read(), (Result{value, code}));
  }
}

TEST_F(ReadIntegers, CtrlZIsNeverTakenAndAsksForNothingMore) {
  in.OpenInput({"\x1a" "5\r\n", "6\r\n"});
  EXPECT_EQ(Read(), (Result{0, 0}));
  const int refills = in.refills;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Read(), (Result{0, 0}));
  EXPECT_EQ(in.refills, refills);
  EXPECT_EQ(Unread(), "\x1a" "5\r\n");
}

TEST_F(ReadIntegers, TokensEndingBefore255CharactersKeepTheirRestForTheNextRead) {
  // Longer than one buffer, so the token crosses a refill.
  const std::string first = std::string(253, '0') + "12";
  const std::string second = std::string(43, '0') + "42";
  const std::string line = first + second + "\r\n";
  in.OpenInput({line.substr(0, 256), line.substr(256)});
  EXPECT_EQ(Read(), (Result{12, 0}));
  EXPECT_EQ(Read(), (Result{42, 0}));

  in.OpenInput({std::string(256, '1'), std::string(44, '1') + "\r\n"});
  EXPECT_EQ(Read(), (Result{0, 106}));
  EXPECT_EQ(Unread(), "1");  // the 256th digit starts the next token
  EXPECT_EQ(Read(), (Result{0, 106}));
  EXPECT_EQ(Unread(), "\r\n");
}

TEST_F(ReadIntegers, StateErrors) {
  RecordingStream out;
  out.OpenOutput(false);
  int32_t value = -1;
  ReadInteger(out.f, value);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(InOutRes, 104);

  InOutRes = 0;
  out.f.Mode = ModeAppend;
  ReadInteger(out.f, value);
  EXPECT_EQ(InOutRes, 104);

  InOutRes = 0;
  out.f.Mode = ModeClosed;
  ReadInteger(out.f, value);
  EXPECT_EQ(InOutRes, 103);

  // A pending code stays and nothing is read.
  in.OpenInput({"5\r\n"});
  InOutRes = 101;
  value = -1;
  ReadInteger(in.f, value);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(InOutRes, 101);
  EXPECT_EQ(in.refills, 0);
}

TEST_F(ReadIntegers, AFailingInputHookKeepsItsCodeUnlessTheCharactersAreNoNumber) {
  in.OpenInput({"12"});
  int32_t value = -1;
  ASSERT_TRUE(CheckRead(in.f));
  in.refillError = 5;  // the refill after the last byte fails
  ReadInteger(in.f, value);
  EXPECT_EQ(value, 12);
  EXPECT_EQ(InOutRes, 5);

  InOutRes = 0;
  in.OpenInput({"ab"});
  ASSERT_TRUE(CheckRead(in.f));
  in.refillError = 5;
  ReadInteger(in.f, value);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(InOutRes, 106);
}

TEST_F(ReadIntegers, ALongRunOfDigitsFromAPipeIsReadAsTokensOf255) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string line = std::string(253, '0') + "12" + std::string(43, '0') + "42\n";
  ASSERT_EQ(write(fds[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
  close(fds[1]);
  TextRec f;
  OpenStdIO(f, ModeInput, fds[0]);
  int32_t value = -1;
  ReadInteger(f, value);
  EXPECT_EQ(value, 12);
  ReadInteger(f, value);
  EXPECT_EQ(value, 42);
  EXPECT_EQ(InOutRes, 0);
  // The writer is gone: end of input, no error.
  ReadInteger(f, value);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(InOutRes, 0);
  close(fds[0]);
}

}  // namespace
