// What the terminal screen sends for driver calls, byte for byte: only the
// moves and colour changes that are needed, then the glyphs, with the
// terminal's autowrap carrying glyphs over a row end where the driver's wrap
// puts them too.  The bytes gather in the sink and go out when it is sent
// (before a wait or a handle write); here the sink sends into a recorder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/terminal_screen.h"

namespace terminal {
namespace {

TerminalScreen::Storage Storage;  // large: the screen's cells
TerminalScreen Screen(Storage);
std::vector<std::string> Sends;

void Record(const char* bytes, unsigned long count) { Sends.emplace_back(bytes, count); }

using Writes = std::vector<std::string>;

class TerminalRender : public ::testing::Test {
 protected:
  void SetUp() override { Start(24, 80, 0, 0, true); }

  static void Start(int rows, int cols, int row, int col, bool known) {
    Screen.Sink().SetSend(Record);
    Screen.Start(rows, cols, row, col, known);
    Sends.clear();
  }

  // One cell as the platform interface's inline operations put it: the
  // short path first, the general way where it declines.
  static void Put(char c, uint16_t attr, COORD at) {
    uint32_t written = 0;
    if (!Screen.PutCharacter(c, at)) Screen.WriteCharacters(&c, 1, at, &written);
    if (!Screen.PutAttribute(attr, at)) Screen.WriteAttributes(&attr, 1, at, &written);
  }
  static void Place(COORD at) {
    if (!Screen.PlaceCursorAtOnce(at)) Screen.PlaceCursor(at);
  }

  // One driver call: the code page set for the call, character then
  // attribute per cell, the cursor placed once.
  static void Call(int row, int col, const std::string& text, uint16_t attr, COORD cursor) {
    const uint32_t saved = Screen.OutputCP();
    Screen.SetOutputCP(1252);
    for (size_t i = 0; i < text.size(); ++i) {
      Put(text[i], attr, COORD{static_cast<int16_t>(col + i), static_cast<int16_t>(row)});
    }
    Place(cursor);
    Screen.SetOutputCP(saved);
  }

  // The driver's character output at its tracked cursor: past the right
  // edge to the next row's left column, past the bottom by scrolling the
  // whole window; the cursor placed at the end of the call.
  struct Tracked {
    int16_t x = 0, y = 0;
  };
  static void Write(Tracked& at, const std::string& text) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    Screen.ReadScreenBufferInfo(&info);
    for (char c : text) {
      if (c == '\r') {
        at.x = 0;
      } else if (c == '\n') {
        ++at.y;
      } else {
        Put(c, 7, COORD{at.x, at.y});
        if (++at.x == info.dwSize.X) {
          at.x = 0;
          ++at.y;
        }
      }
      if (at.y == info.dwSize.Y) {
        const SMALL_RECT window = info.srWindow;
        const SMALL_RECT scroll{window.Left, 1, window.Right, window.Bottom};
        Screen.Scroll(scroll, &window, COORD{0, 0}, CHAR_INFO{' ', 7});
        at.y = static_cast<int16_t>(info.dwSize.Y - 1);
      }
    }
    Place(COORD{at.x, at.y});
  }

  static Writes Sent() {
    Screen.SendAll();
    Writes sent;
    sent.swap(Sends);
    return sent;
  }
  static COORD Cursor() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    Screen.ReadScreenBufferInfo(&info);
    return info.dwCursorPosition;
  }
};

TEST_F(TerminalRender, EachCallDrawsOnlyTheNeededMovesAndColours) {
  Call(0, 0, "abc", 7, COORD{3, 0});
  // Right where the terminal's cursor stands: no move; a colour.
  Call(0, 3, "d", 0x0C, COORD{4, 0});
  // The line editor's backspace: blank over the last character, back again.
  Call(0, 3, " ", 7, COORD{3, 0});
  // Only the cursor, twice: placed when the bytes go out.
  Call(0, 0, "", 7, COORD{10, 5});
  Call(0, 0, "", 7, COORD{10, 5});
  // The start of the next row, then elsewhere.
  Call(1, 0, "x", 7, COORD{10, 5});
  Call(5, 20, "yz", 0x1E, COORD{22, 5});
  // Nothing goes out until the sink is sent; then all of it in one write,
  // the cursor placed last in the terminal's own colours.
  EXPECT_EQ(Sends, (Writes{}));
  EXPECT_EQ(Sent(), (Writes{"\x1b[0mabc"
                            "\x1b[91;40md"
                            "\b\x1b[0m "
                            "\r\nx"
                            "\x1b[6;21H\x1b[93;44myz"
                            "\x1b[0m"}));
  // Nothing drawn since: nothing sent.  The terminal's cursor is known
  // after a send, so the echo of a key there is the key alone.
  EXPECT_EQ(Sent(), (Writes{}));
  Call(5, 22, "!", 7, COORD{23, 5});
  EXPECT_EQ(Sent(), (Writes{"!"}));
}

TEST_F(TerminalRender, CellBytesAreSentAsTheirCharacters) {
  Call(0, 0, std::string("\x07\x08\x0a\x0d\x1b\x80\xe9", 7), 7, COORD{7, 0});
  EXPECT_EQ(Sent(), (Writes{"\x1b[0m\u2022\u25D8\u25D9\u266A\u2190\u20AC\u00E9"}));
}

TEST_F(TerminalRender, TheWholeWindowScrollsByTheTerminalsLineFeed) {
  Call(0, 0, "top", 7, COORD{0, 23});
  const SMALL_RECT scroll{0, 1, 79, 23}, window{0, 0, 79, 23};
  const CHAR_INFO fill{' ', 7};
  Screen.Scroll(scroll, &window, COORD{0, 0}, fill);
  Place(COORD{0, 23});
  EXPECT_EQ(Sent(), (Writes{"\x1b[0mtop\x1b[24;1H\n"}));
  EXPECT_EQ(Cursor().Y, 23);

  // Text up to the bottom-right cell leaves the terminal's wrap pending;
  // the driver's scroll is left to it: the next glyph in the left column
  // scrolls the terminal as it lands.
  const uint16_t attr = 7;
  uint32_t written;
  Screen.WriteCharacters("ab", 2, COORD{78, 23}, &written);
  Screen.WriteAttributes(&attr, 1, COORD{78, 23}, &written);
  Screen.WriteAttributes(&attr, 1, COORD{79, 23}, &written);
  Screen.Scroll(scroll, &window, COORD{0, 0}, fill);
  Screen.WriteCharacters("c", 1, COORD{0, 23}, &written);
  Place(COORD{1, 23});
  EXPECT_EQ(Sent(), (Writes{"\x1b[78Cab"
                            "c"}));
}

// A counting loop's calls, as naturals makes them: past the first call
// every byte is a glyph, across the row ends and the scrolls at the bottom.
TEST_F(TerminalRender, GlyphsWrapAndScrollByTheTerminalsOwnWrap) {
  Start(3, 10, 2, 0, true);
  Tracked at{0, 2};
  std::string digits;
  for (int i = 1; i <= 30; ++i) {
    Write(at, std::to_string(i));
    digits += std::to_string(i);
  }
  EXPECT_EQ(Sent(), (Writes{"\x1b[0m" + digits}));
  EXPECT_EQ(at.x, 1);
  EXPECT_EQ(at.y, 2);

  // A call that ends in the last column leaves the cursor at the start of
  // the next row; when the bytes go out, the terminal's cursor is put there.
  Write(at, "abcdefghi");
  EXPECT_EQ(Sent(), (Writes{"abcdefghi\r\n"}));
  Write(at, "j");
  EXPECT_EQ(Sent(), (Writes{"j"}));
}

// The driver's wrap after the last column and then its line end leave an
// empty row: the terminal's pending wrap is not taken for either.
TEST_F(TerminalRender, AFullRowAndALineEndLeaveAnEmptyRow) {
  Start(3, 10, 0, 0, true);
  Tracked at;
  Write(at, "0123456789\r\nx");
  EXPECT_EQ(Sent(), (Writes{"\x1b[0m0123456789\x1b[3;1Hx"}));
  EXPECT_EQ(at.y, 2);
}

struct StartCase {
  const char* what;
  int row, col;
  bool known;
  Writes sent;  // for "E" put where the screen says the cursor stands
};

TEST_F(TerminalRender, TheFirstGlyphLandsWhereTheCursorStoodAtStartUp) {
  const StartCase cases[] = {
      {"inside a row", 5, 7, true, {"\x1b[0mE"}},
      // The last column: a pending wrap looks the same, so the glyph is
      // placed absolutely.
      {"in the last column", 5, 9, true, {"\x1b[6;10H\x1b[0mE\r\n"}},
      // A column beyond the last: the terminal waits to wrap; the glyph
      // lands at the start of the next row by the wrap.
      {"beyond the last column", 5, 10, true, {"\x1b[0mE"}},
      // Beyond, in the bottom row: the next row is a new one, scrolled in.
      {"beyond the last column of the bottom row", 7, 10, true, {"\x1b[0m\r\nE"}},
      {"not known", 7, 0, false, {"\x1b[8;1H\x1b[0mE"}},
  };
  // The same whether the screen was laid out ahead of the start (while the
  // terminal answers where its cursor is) for its size, for another size,
  // or not at all; and over what an earlier start drew.
  struct Layout {
    const char* what;
    int rows, cols;  // 0: none
  };
  const Layout layouts[] = {{"not laid out ahead", 0, 0}, {"laid out ahead", 8, 10}, {"laid out for 24 x 80", 24, 80}};
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.what);
    for (const StartCase& c : cases) {
      SCOPED_TRACE(c.what);
      Tracked before{0, 0};
      Write(before, "drawn before");
      Sent();
      if (layout.rows != 0) Screen.Prepare(layout.rows, layout.cols);
      Start(8, 10, c.row, c.col, c.known);
      Tracked at{Cursor().X, Cursor().Y};
      Write(at, "E");
      EXPECT_EQ(Sent(), c.sent);
    }
  }
  Start(8, 10, 5, 10, true);
  EXPECT_EQ(Cursor().X, 0);
  EXPECT_EQ(Cursor().Y, 6);
  Start(8, 10, 7, 10, true);
  EXPECT_EQ(Cursor().X, 0);
  EXPECT_EQ(Cursor().Y, 7);
}

// Bytes written through a handle wrap as the terminal wraps them, and the
// next driver call starts where they ended.
TEST_F(TerminalRender, TheScreenFollowsHandleWritesWithTheTerminalsWrap) {
  Start(4, 10, 0, 0, true);
  Tracked at;
  Write(at, "Enter  ");
  Sent();
  // From column 7: "Run", "time error", " 106", then the line end.
  const std::string report = "Runtime error 106\r\n";
  Screen.FollowDeviceBytes(report.data(), static_cast<uint32_t>(report.size()));
  EXPECT_EQ(Cursor().X, 0);
  EXPECT_EQ(Cursor().Y, 3);
  // A text that ends in the bottom row's last column: the terminal's wrap
  // scrolls as the next call's first glyph lands at the start of the row.
  const std::string full = "0123456789";
  Screen.FollowDeviceBytes(full.data(), static_cast<uint32_t>(full.size()));
  EXPECT_EQ(Cursor().X, 0);
  EXPECT_EQ(Cursor().Y, 3);
  at = Tracked{Cursor().X, Cursor().Y};
  Write(at, "x");
  EXPECT_EQ(Sent(), (Writes{"x"}));
  // Nothing follows it: the terminal's cursor goes there when the bytes go.
  Screen.FollowDeviceBytes(full.data() + 1, 9);
  EXPECT_EQ(Sent(), (Writes{"\r\n"}));
  EXPECT_EQ(Cursor().X, 0);
  EXPECT_EQ(Cursor().Y, 3);
}

// On a one-row screen the driver's scroll blanks the row cell by cell; the
// terminal scrolls it away instead, so that it reaches the scrollback.
TEST_F(TerminalRender, AOneRowScreenBlankedCellByCellScrollsByALineFeed) {
  Start(1, 10, 0, 0, true);
  Call(0, 0, "5", 7, COORD{1, 0});
  Call(0, 0, "          ", 7, COORD{0, 0});
  EXPECT_EQ(Sent(), (Writes{"\x1b[0m5\r\n"}));
  // Blanks that do not cover the row are drawn.
  Call(0, 0, "ab", 7, COORD{2, 0});
  Call(0, 0, "   ", 7, COORD{0, 0});
  EXPECT_EQ(Sent(), (Writes{"ab\r   \r"}));
}

TEST(HoldPolicy, AsksForTheTimeWhenBytesBeginToWaitThenEveryFewCalls) {
  HoldPolicy hold;
  EXPECT_TRUE(hold.Count());
  EXPECT_FALSE(hold.Due(1000));
  for (int i = 1; i < HoldPolicy::CheckEvery; ++i) EXPECT_FALSE(hold.Count()) << i;
  EXPECT_TRUE(hold.Count());
  EXPECT_FALSE(hold.Due(1000 + HoldPolicy::LimitMs - 1));
  for (int i = 1; i < HoldPolicy::CheckEvery; ++i) EXPECT_FALSE(hold.Count()) << i;
  EXPECT_TRUE(hold.Count());
  EXPECT_TRUE(hold.Due(1000 + HoldPolicy::LimitMs));
  hold.Sent();
  EXPECT_TRUE(hold.Count());
  EXPECT_FALSE(hold.Due(5000));
}

}  // namespace
}  // namespace terminal
