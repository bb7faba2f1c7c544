// Item writers, statement ends and the moments at which the buffer is
// transferred.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/textrec.h"
#include "stream_fixture.h"

namespace {

class TextWrite : public ::testing::Test {
 protected:
  void SetUp() override { ResetIoState(); }
  void TearDown() override { ResetIoState(); }
  RecordingStream out;
};

ShortString Text(const std::string& s) {
  ShortString t;
  t.Assign(s.data(), s.size());
  return t;
}

struct ItemCase {
  const char* name;
  std::function<void(TextRec&)> write;
  std::string expected;
};

// A width larger than the text adds blanks on the left: 42 in width 5 gets three. A width that is
// smaller, zero or negative adds none, so -42 in width 1 keeps its three characters.
TEST_F(TextWrite, ItemsAreRightAlignedInTheirWidthAndNeverCut) {
  const ItemCase cases[] = {
      {"integer width 5", [](TextRec& f) { WriteInteger(5, f, 42); }, "   42"},
      {"integer width 0", [](TextRec& f) { WriteInteger(0, f, 42); }, "42"},
      {"integer width below the text", [](TextRec& f) { WriteInteger(1, f, -42); }, "-42"},
      {"integer negative width", [](TextRec& f) { WriteInteger(-7, f, 42); }, "42"},
      {"integer zero", [](TextRec& f) { WriteInteger(0, f, 0); }, "0"},
      {"most negative integer", [](TextRec& f) { WriteInteger(0, f, INT32_MIN); }, "-2147483648"},
      {"largest integer", [](TextRec& f) { WriteInteger(0, f, INT32_MAX); }, "2147483647"},
      {"largest unsigned", [](TextRec& f) { WriteUnsigned(0, f, UINT32_MAX); }, "4294967295"},
      {"unsigned width 12", [](TextRec& f) { WriteUnsigned(12, f, 201); }, "         201"},
      {"char width 3", [](TextRec& f) { WriteTextChar(3, f, 'x'); }, "  x"},
      {"char width 1", [](TextRec& f) { WriteTextChar(1, f, 'x'); }, "x"},
      {"char width 0", [](TextRec& f) { WriteTextChar(0, f, 'x'); }, "x"},
      {"char negative width", [](TextRec& f) { WriteTextChar(-2, f, 'x'); }, "x"},
      {"string width 8", [](TextRec& f) { WriteString(8, f, "abc"); }, "     abc"},
      {"string wider than field", [](TextRec& f) { WriteString(2, f, "abcdef"); }, "abcdef"},
      {"empty string width 3", [](TextRec& f) { WriteString(3, f, ""); }, "   "},
  };
  for (const ItemCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Opening again goes through Assign, so each case starts with an empty buffer.
    out.OpenOutput(false);
    c.write(out.f);
    EXPECT_EQ(InOutRes, 0);
    EXPECT_EQ(out.Pending(), c.expected);
    EXPECT_TRUE(out.transfers.empty());
  }
}

TEST_F(TextWrite, AFullBufferIsTransferredOnlyWhenTheNextByteComes) {
  const std::function<void(TextRec&)> nextByte[] = {
      [](TextRec& f) { WriteTextChar(0, f, 'z'); },
      [](TextRec& f) { WriteString(0, f, "z"); },
      [](TextRec& f) { WriteInteger(0, f, 7); },
  };
  for (const auto& write : nextByte) {
    // Opening resets the record but not the recorded transfers, so these are cleared by hand.
    out.transfers.clear();
    out.OpenOutput(false);
    WriteString(0, out.f, Text(std::string(255, 'a')));
    WriteTextChar(0, out.f, 'b');
    // 255 bytes from the string and one character fill the buffer exactly. Being full is not
    // enough for a transfer; the bytes wait until another one needs room.
    EXPECT_EQ(out.f.BufPos, 256);
    EXPECT_TRUE(out.transfers.empty());
    write(out.f);
    ASSERT_EQ(out.transfers.size(), 1u);
    EXPECT_EQ(out.transfers[0], std::string(255, 'a') + "b");
    // The new byte is not part of the transfer; it starts the emptied buffer.
    EXPECT_EQ(out.f.BufPos, 1);
  }
}

TEST_F(TextWrite, LongWritesGoOutInChunksOf256) {
  out.OpenOutput(false);
  const std::string piece(200, 'p');
  // 600 bytes make two chunks of 256 and leave 88. The second piece is split into 56 and 144
  // bytes, the third into 112 and 88.
  for (int i = 0; i < 3; ++i) WriteString(0, out.f, Text(piece));
  ASSERT_EQ(out.transfers.size(), 2u);
  EXPECT_EQ(out.transfers[0], std::string(256, 'p'));
  EXPECT_EQ(out.transfers[1], std::string(256, 'p'));
  EXPECT_EQ(out.Pending(), std::string(88, 'p'));

  out.transfers.clear();
  out.OpenOutput(false);
  // An empty text in width 600 is nothing but padding, which is split at the same points as text.
  WriteString(600, out.f, "");
  ASSERT_EQ(out.transfers.size(), 2u);
  EXPECT_EQ(out.transfers[1], std::string(256, ' '));
  EXPECT_EQ(out.Pending(), std::string(88, ' '));

  // Blanks and text of one item share the chunks.
  out.transfers.clear();
  out.OpenOutput(false);
  // The item has 297 blanks and 3 letters. The first 256 blanks go out, leaving 41 blanks and the
  // text, 44 bytes in all.
  WriteString(300, out.f, "end");
  ASSERT_EQ(out.transfers.size(), 1u);
  EXPECT_EQ(out.Pending(), std::string(41, ' ') + "end");
}

TEST_F(TextWrite, StatementEndsCallTheFlushHook) {
  out.OpenOutput(true);
  // The line end enters the buffer before the flush hook is called, so the single transfer already
  // contains it.
  WriteLnEnd(out.f);
  ASSERT_EQ(out.transfers.size(), 1u);
  EXPECT_EQ(out.transfers[0], "\r\n");
  EXPECT_EQ(out.flushes, 1);

  WriteString(0, out.f, "Enter width =  ");
  // Writing an item does not call the flush hook; the count rises only when WriteEnd finishes the
  // statement.
  EXPECT_EQ(out.flushes, 1);
  WriteEnd(out.f);
  EXPECT_EQ(out.flushes, 2);
  EXPECT_EQ(out.transfers.back(), "Enter width =  ");

  // Without a flush hook the statement ends leave the bytes pending.
  RecordingStream file;
  file.OpenOutput(false);
  WriteString(0, file.f, "x");
  // WriteEnd adds no bytes of its own, whereas WriteLnEnd adds the line end even when there is no
  // hook to call.
  WriteEnd(file.f);
  WriteLnEnd(file.f);
  EXPECT_TRUE(file.transfers.empty());
  EXPECT_EQ(file.Pending(), "x\r\n");
}

TEST_F(TextWrite, WrongModesGiveTheirCodes) {
  struct ModeCase {
    const char* name;
    int32_t mode;
    std::function<void(TextRec&)> operation;
    uint16_t code;
  };
  // Output operations give 105 on an input stream and 103 on a closed one. ModeAppend also gives
  // 103, as it does not count as open for writing. OpenText gives 102 for a mode value it does not
  // know.
  const ModeCase cases[] = {
      {"string on input", ModeInput, [](TextRec& f) { WriteString(0, f, "a"); }, 105},
      {"integer on input", ModeInput, [](TextRec& f) { WriteInteger(0, f, 1); }, 105},
      {"unsigned on input", ModeInput, [](TextRec& f) { WriteUnsigned(0, f, 1); }, 105},
      {"char on input", ModeInput, [](TextRec& f) { WriteTextChar(0, f, 'a'); }, 105},
      {"writeln on input", ModeInput, [](TextRec& f) { WriteLnEnd(f); }, 105},
      {"flush on input", ModeInput, [](TextRec& f) { Flush(f); }, 105},
      {"string on closed", ModeClosed, [](TextRec& f) { WriteString(0, f, "a"); }, 103},
      {"integer on closed", ModeClosed, [](TextRec& f) { WriteInteger(0, f, 1); }, 103},
      {"char on closed", ModeClosed, [](TextRec& f) { WriteTextChar(0, f, 'a'); }, 103},
      {"writeln on closed", ModeClosed, [](TextRec& f) { WriteLnEnd(f); }, 103},
      {"flush on closed", ModeClosed, [](TextRec& f) { Flush(f); }, 103},
      {"close of closed", ModeClosed, [](TextRec& f) { Close(f); }, 103},
      {"open of garbage mode", 0x1234, [](TextRec& f) { OpenText(f, ModeOutput); }, 102},
      {"write on append", ModeAppend, [](TextRec& f) { WriteString(0, f, "a"); }, 103},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A code left by the previous case would stop the next operation before it looked at the mode.
    ResetIoState();
    out.transfers.clear();
    out.OpenOutput(true);
    // The mode is overwritten after a normal opening, so hooks and buffer are in order and the
    // mode alone decides the result.
    out.f.Mode = c.mode;
    c.operation(out.f);
    EXPECT_EQ(InOutRes, c.code);
    EXPECT_EQ(out.f.BufPos, 0);
    EXPECT_TRUE(out.transfers.empty());
  }
}

TEST_F(TextWrite, APendingErrorStopsEverythingButTheFlushHook) {
  out.OpenOutput(true);
  WriteString(0, out.f, "before");
  // Set only after "before" is in the buffer, so that there is something the stopped calls could
  // wrongly send, extend or discard.
  InOutRes = 101;
  WriteString(0, out.f, "a");
  WriteInteger(4, out.f, 5);
  WriteUnsigned(4, out.f, 5);
  WriteTextChar(2, out.f, 'c');
  WriteLnEnd(out.f);
  Flush(out.f);
  Close(out.f);
  Rewrite(out.f);
  EXPECT_EQ(out.Pending(), "before");
  EXPECT_EQ(out.flushes, 0);
  EXPECT_EQ(out.closes, 0);
  EXPECT_EQ(out.f.Mode, ModeOutput);

  // WriteEnd calls the flush hook in spite of the pending error, so the six bytes written before
  // it still go out.
  WriteEnd(out.f);
  EXPECT_EQ(out.flushes, 1);
  EXPECT_EQ(out.AllTransferred(), "before");
  EXPECT_EQ(InOutRes, 101);  // the first error stays
}

TEST_F(TextWrite, ConversionsOfIntegers) {
  // Room for three characters: the conversion keeps the leading ones and drops the rest, and a
  // minus sign takes one place, so -12345 becomes "-12".
  ShortStr<3> small;
  Int_Str(int32_t{-12345}, small);
  EXPECT_EQ(std::string(small.Chars, small.Length), "-12");
  Int_Str(uint32_t{98765}, small);
  EXPECT_EQ(std::string(small.Chars, small.Length), "987");
  ShortString full;
  Int_Str(int32_t{-7}, full);
  EXPECT_EQ(std::string(full.Chars, full.Length), "-7");

  // Values of up to eight digits are filled with zeros to eight, in capitals: 0x401000 has six
  // digits and gets two zeros.
  const std::pair<uintptr_t, const char*> hex[] = {
      {0, "00000000"},
      {0x401000, "00401000"},
      {0xDEADBEEF, "DEADBEEF"},
      {0xFFFFFFFF, "FFFFFFFF"},
  };
  for (const auto& [value, text] : hex) {
    ShortStr<16> s = HexStr(value);
    EXPECT_EQ(std::string(s.Chars, s.Length), text);
  }
  // This value needs a pointer wider than 32 bits. Its twelve digits appear in full, without zeros
  // up to sixteen.
  if constexpr (sizeof(uintptr_t) > 4) {
    ShortStr<16> wide = HexStr(static_cast<uintptr_t>(0x7FFF12345678ull));
    EXPECT_EQ(std::string(wide.Chars, wide.Length), "7FFF12345678");
  }
}

}  // namespace
