// What the terminal backend sends for each driver call, byte for byte: one
// write per call (a sequenced-packet socket keeps each write apart), and in
// it only the moves and colour changes that are needed, then the glyphs.
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/posix/terminal_output.h"

namespace platform {
namespace {

TerminalOutput Terminal;  // large: the screen shadow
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



TEST_F(TerminalRender, EachCallIsOneWriteWithOnlyTheNeededMovesAndColours) {
  Call(0, 0, "abc", 7, COORD{3, 0});
  EXPECT_EQ(Sent(), (Writes{"\x1b[0mabc"}));
  // Right where the cursor stands: no move; a colour and back.
  Call(0, 3, "d", 0x0C, COORD{4, 0});
  EXPECT_EQ(Sent(), (Writes{"\x1b[91;40md\x1b[0m"}));
  // The line editor's backspace: blank over the last character, back again.
  Call(0, 3, " ", 7, COORD{3, 0});
  EXPECT_EQ(Sent(), (Writes{"\b \b"}));
  // Only the cursor.
  Call(0, 0, "", 7, COORD{10, 5});
  EXPECT_EQ(Sent(), (Writes{"\x1b[6;11H"}));
  // A call that draws nothing and leaves the cursor sends nothing.
  Call(0, 0, "", 7, COORD{10, 5});
  EXPECT_EQ(Sent(), (Writes{}));
  // Elsewhere and back.
  Call(1, 0, "x", 7, COORD{10, 5});
  EXPECT_EQ(Sent(), (Writes{"\x1b[2;1Hx\x1b[6;11H"}));
  // Same row, further right.
  Call(5, 20, "yz", 0x1E, COORD{22, 5});
  EXPECT_EQ(Sent(), (Writes{"\x1b[10C\x1b[93;44myz\x1b[0m"}));
}

TEST_F(TerminalRender, CellBytesAreSentAsTheirCharacters) {
  Call(0, 0, std::string("\x07\x08\x0a\x0d\x1b\x80\xe9", 7), 7, COORD{7, 0});
  EXPECT_EQ(Sent(), (Writes{"\x1b[0m\u2022\u25D8\u25D9\u266A\u2190\u20AC\u00E9"}));
}

TEST_F(TerminalRender, TheWholeWindowScrollsByTheTerminalsLineFeed) {
  Call(0, 0, "top", 7, COORD{0, 23});
  Sent();
  SMALL_RECT scroll{0, 1, 79, 23}, window{0, 0, 79, 23};
  CHAR_INFO fill{' ', 7};
  Terminal.Scroll(scroll, &window, COORD{0, 0}, fill);
  Terminal.SetCursorPosition(COORD{0, 23});
  // The cursor stood on the bottom row already: LF there, then the cursor
  // placed again, since LF may or may not return to the left edge.
  EXPECT_EQ(Sent(), (Writes{"\n\x1b[24;1H"}));
  CONSOLE_SCREEN_BUFFER_INFO info;
  Terminal.GetScreenBufferInfo(&info);
  EXPECT_EQ(info.dwCursorPosition.Y, 23);
}

}  // namespace
}  // namespace platform
