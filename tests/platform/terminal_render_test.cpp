// What the terminal backend sends for driver calls, byte for byte: for each
// call only the moves and colour changes that are needed, then the glyphs;
// the bytes of successive calls gather and go out in one write when the
// pending drawing is flushed (before a wait or a handle write).  A
// sequenced-packet socket keeps each write apart.
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/posix/terminal_output.h"

namespace platform {
namespace {

TerminalOutput::Shadow Shadow;  // large: the screen shadow
TerminalOutput Terminal(Shadow);
using Writes = std::vector<std::string>;

class TerminalRender : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds_), 0);
    Terminal.Start(fds_[0], 24, 80, 0, 0, true);
  }
  void TearDown() override {
    close(fds_[0]);
    close(fds_[1]);
  }

  // One driver call as the console driver makes it: the code page set for
  // the call, character then attribute per cell, the cursor placed once.
  void Call(int row, int col, const std::string& text, uint16_t attr, COORD cursor) {
    const uint32_t saved = Terminal.GetOutputCP();
    Terminal.SetOutputCP(1252);
    for (size_t i = 0; i < text.size(); ++i) {
      COORD at{static_cast<int16_t>(col + i), static_cast<int16_t>(row)};
      uint32_t written;
      Terminal.WriteCharacters(&text[i], 1, at, &written);
      Terminal.WriteAttributes(&attr, 1, at, &written);
    }
    Terminal.SetCursorPosition(cursor);
    Terminal.SetOutputCP(saved);
  }

  std::vector<std::string> Sent() {
    std::vector<std::string> writes;
    char buffer[70000];
    ssize_t n;
    while ((n = recv(fds_[1], buffer, sizeof buffer, MSG_DONTWAIT)) > 0) writes.emplace_back(buffer, n);
    return writes;
  }

  int fds_[2] = {-1, -1};
};



TEST_F(TerminalRender, EachCallDrawsOnlyTheNeededMovesAndColours) {
  Call(0, 0, "abc", 7, COORD{3, 0});
  // Right where the cursor stands: no move; a colour and back.
  Call(0, 3, "d", 0x0C, COORD{4, 0});
  // The line editor's backspace: blank over the last character, back again.
  Call(0, 3, " ", 7, COORD{3, 0});
  // Only the cursor.
  Call(0, 0, "", 7, COORD{10, 5});
  // A call that draws nothing and leaves the cursor adds nothing.
  Call(0, 0, "", 7, COORD{10, 5});
  // Elsewhere and back.
  Call(1, 0, "x", 7, COORD{10, 5});
  // Same row, further right.
  Call(5, 20, "yz", 0x1E, COORD{22, 5});
  // Nothing goes out until the flush; then all of it in one write.
  EXPECT_EQ(Sent(), (Writes{}));
  Terminal.FlushPending();
  EXPECT_EQ(Sent(), (Writes{"\x1b[0mabc"
                            "\x1b[91;40md\x1b[0m"
                            "\b \b"
                            "\x1b[6;11H"
                            "\x1b[2;1Hx\x1b[6;11H"
                            "\x1b[10C\x1b[93;44myz\x1b[0m"}));
  // A flush with nothing drawn since sends nothing; after a flush the
  // terminal's cursor may have been moved by a handle write, so the next
  // drawing places it first.
  Terminal.FlushPending();
  EXPECT_EQ(Sent(), (Writes{}));
  Call(5, 22, "!", 7, COORD{23, 5});
  Terminal.FlushPending();
  EXPECT_EQ(Sent(), (Writes{"\x1b[6;23H!"}));
}

TEST_F(TerminalRender, CellBytesAreSentAsTheirCharacters) {
  Call(0, 0, std::string("\x07\x08\x0a\x0d\x1b\x80\xe9", 7), 7, COORD{7, 0});
  Terminal.FlushPending();
  EXPECT_EQ(Sent(), (Writes{"\x1b[0m\u2022\u25D8\u25D9\u266A\u2190\u20AC\u00E9"}));
}

TEST_F(TerminalRender, TheWholeWindowScrollsByTheTerminalsLineFeed) {
  Call(0, 0, "top", 7, COORD{0, 23});
  SMALL_RECT scroll{0, 1, 79, 23}, window{0, 0, 79, 23};
  CHAR_INFO fill{' ', 7};
  Terminal.Scroll(scroll, &window, COORD{0, 0}, fill);
  Terminal.SetCursorPosition(COORD{0, 23});
  Terminal.FlushPending();
  // The cursor stood at the left edge of the bottom row already: LF there,
  // which leaves it at the left edge whether or not the line discipline
  // adds a CR, so it needs no placing again.
  EXPECT_EQ(Sent(), (Writes{"\x1b[0mtop\x1b[24;1H\n"}));
  CONSOLE_SCREEN_BUFFER_INFO info;
  Terminal.GetScreenBufferInfo(&info);
  EXPECT_EQ(info.dwCursorPosition.Y, 23);

  // Text up to the bottom-right cell, then the scroll that the wrap brings:
  // the column after the last one is not known, the row is, so CR reaches
  // the left edge before the LF.
  const uint16_t attr = 7;
  uint32_t written;
  Terminal.WriteCharacters("ab", 2, COORD{78, 23}, &written);
  Terminal.WriteAttributes(&attr, 1, COORD{78, 23}, &written);
  Terminal.WriteAttributes(&attr, 1, COORD{79, 23}, &written);
  Terminal.Scroll(scroll, &window, COORD{0, 0}, fill);
  Terminal.WriteCharacters("c", 1, COORD{0, 23}, &written);
  Terminal.SetCursorPosition(COORD{1, 23});
  Terminal.FlushPending();
  EXPECT_EQ(Sent(), (Writes{"\x1b[24;79Hab\r\nc"}));
}

// Drawing that goes on without a wait is not held back for ever: once the
// oldest pending bytes have waited the hold limit, they go out within the
// next HoldCheckEvery calls (the clock is read that often), together with
// the bytes of the calls since, in one write.
TEST_F(TerminalRender, PendingBytesGoOutWhenTheyHaveWaitedLongEnough) {
  Call(0, 0, "a", 7, COORD{1, 0});
  EXPECT_EQ(Sent(), (Writes{}));
  usleep(3 * TerminalOutput::HoldLimitMs * 1000);
  std::string expected = "\x1b[0ma";
  Writes sent;
  for (int i = 0; i < TerminalOutput::HoldCheckEvery && sent.empty(); ++i) {
    Call(0, 1 + i, "b", 7, COORD{static_cast<int16_t>(2 + i), 0});
    expected += "b";
    sent = Sent();
  }
  EXPECT_EQ(sent, (Writes{expected}));
}

}  // namespace
}  // namespace platform
