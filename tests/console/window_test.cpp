// Window output through the output hook: wrapping at the right edge,
// scrolling at the bottom, the four control characters, and the console
// calls one write statement makes.
#include "crt_fixture.h"

#include <string>

namespace crttest {
namespace {

using Op = platform::MemoryScreen::Op;

// A window of 10 columns by 4 rows inside a buffer of 20 by 10, with text
// around it that must never change.
class SmallWindowTest : public CrtTest {
 protected:
  void SetUp() override {
    Start({.columns = 20, .rows = 10, .window = {5, 2, 14, 5}, .attribute = 0x1E,
           .cursor = {5, 2}});
    screen->PutText(0, 1, "above-above-above-ab", 7);
    screen->PutText(0, 6, "below-below-below-be", 7);
    for (int y = 2; y <= 5; ++y) {
      screen->PutText(0, y, "LEFT>", 7);
      screen->PutText(15, y, "<RGHT", 7);
    }
  }

  std::string Window(int row) const {  // row of the window, 0-based
    char text[11];
    screen->RowText(2 + row, 5, 10, text);
    std::string s(text);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }

  void ExpectSurroundingsUntouched() const {
    EXPECT_EQ(Row(1), "above-above-above-ab");
    EXPECT_EQ(Row(6), "below-below-below-be");
    for (int y = 2; y <= 5; ++y) {
      char text[21];
      screen->RowText(y, 0, 5, text);
      EXPECT_STREQ(text, "LEFT>") << "row " << y;
      screen->RowText(y, 15, 5, text);
      EXPECT_STREQ(text, "<RGHT") << "row " << y;
    }
  }
};

TEST_F(SmallWindowTest, ExactWidthLineThenLineEndLeavesAnEmptyLine) {
  Write("0123456789\r\n");
  Write("next");
  EXPECT_EQ(Window(0), "0123456789");
  EXPECT_EQ(Window(1), "");
  EXPECT_EQ(Window(2), "next");
  EXPECT_EQ(Cursor().X, 9);
  EXPECT_EQ(Cursor().Y, 4);
  ExpectSurroundingsUntouched();
}

TEST_F(SmallWindowTest, TextWrapsAtTheRightEdgeToTheWindowsLeftColumn) {
  Write("abcdefghijklm");
  EXPECT_EQ(Window(0), "abcdefghij");
  EXPECT_EQ(Window(1), "klm");
  EXPECT_EQ(Cursor().X, 8);
  EXPECT_EQ(Cursor().Y, 3);
  ExpectSurroundingsUntouched();
}

TEST_F(SmallWindowTest, BottomRightCellScrollsAtOnce) {
  Write("row0\r\nrow1\r\nrow2\r\n123456789X");
  // The X in the bottom-right cell scrolled the window: the top line is lost,
  // the cursor stands in the left column of a blank bottom line.
  EXPECT_EQ(Window(0), "row1");
  EXPECT_EQ(Window(1), "row2");
  EXPECT_EQ(Window(2), "123456789X");
  EXPECT_EQ(Window(3), "");
  EXPECT_EQ(Cursor().X, 5);
  EXPECT_EQ(Cursor().Y, 5);
  for (int x = 5; x <= 14; ++x) EXPECT_EQ(screen->AttrAt(x, 5), 0x1E) << "column " << x;
  ExpectSurroundingsUntouched();
}

TEST_F(SmallWindowTest, LineFeedOnTheBottomLineScrolls) {
  Write("a\nb\nc\nd\ne");
  EXPECT_EQ(Window(0), " b");
  EXPECT_EQ(Window(1), "  c");
  EXPECT_EQ(Window(2), "   d");
  EXPECT_EQ(Window(3), "    e");
  ExpectSurroundingsUntouched();
}

// Each case starts with the cursor at the window's third column, second row.
struct ControlCase {
  const char* name;
  std::string bytes;
  std::string row;  // the window's second row afterwards
  int cursorX;      // window-relative, 0-based
  int cursorY;
};

class ControlCharacterTest : public SmallWindowTest,
                             public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlCharacterTest, MovesWithoutErasing) {
  const ControlCase& c = GetParam();
  screen->MoveCursor({7, 3});
  Write("ab" + c.bytes);
  EXPECT_EQ(Window(1), c.row);
  EXPECT_EQ(Cursor().X - 5, c.cursorX);
  EXPECT_EQ(Cursor().Y - 2, c.cursorY);
  ExpectSurroundingsUntouched();
}

INSTANTIATE_TEST_SUITE_P(
    Window, ControlCharacterTest,
    ::testing::Values(
        ControlCase{"BellNeitherMovesNorPuts", "\a", "  ab", 4, 1},
        ControlCase{"BackspaceMovesLeftOverText", "\b\b", "  ab", 2, 1},
        ControlCase{"BackspaceThenCharacterOverwrites", "\bX", "  aX", 4, 1},
        ControlCase{"BackspaceStopsAtTheLeftColumn", "\b\b\b\b\b\b\bX", "X ab", 1, 1},
        ControlCase{"CarriageReturnGoesToTheLeftColumn", "\rX", "X ab", 1, 1},
        ControlCase{"LineFeedKeepsTheColumn", "\n", "  ab", 4, 2},
        ControlCase{"LineEndStartsTheNextLine", "\r\n", "  ab", 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SmallWindowTest, BackspaceNeverCrossesToTheRowAbove) {
  Write("0123456789\b\bX");
  EXPECT_EQ(Window(0), "0123456789");
  EXPECT_EQ(Window(1), "X");
}

TEST_F(CrtTest, EveryOtherByteIsPutAsAGlyph) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) {
    if (b != 7 && b != 8 && b != 10 && b != 13) bytes += static_cast<char>(b);
  }
  ASSERT_EQ(bytes.size(), 252u);
  Write(bytes);
  for (size_t i = 0; i < bytes.size(); ++i) {
    EXPECT_EQ(screen->CharAt(static_cast<int>(i % 80), static_cast<int>(i / 80)), bytes[i])
        << "byte " << static_cast<int>(static_cast<uint8_t>(bytes[i]));
  }
  EXPECT_EQ(Cursor().X, 252 % 80);
  EXPECT_EQ(Cursor().Y, 252 / 80);
}

// Ordinary bytes below 14 (tab, vertical tab, form feed, 0) among the
// letters before a line end at every position of the first three words of
// eight bytes.
TEST_F(CrtTest, ALineEndEndsTheRunWhereverItStands) {
  const std::string ordinary = "ab\tcd\x0b" "ef\x0c" "gh" + std::string(1, '\0') + "ijklmnopqrstuvw";
  for (size_t length = 0; length <= 24; ++length) {
    Start(ScreenShape{});
    const std::string text = ordinary.substr(0, length);
    Write(text + "\r\nz");
    for (size_t x = 0; x < length; ++x) {
      EXPECT_EQ(screen->CharAt(static_cast<int>(x), 0), text[x]) << length << " bytes, cell " << x;
    }
    EXPECT_EQ(screen->CharAt(static_cast<int>(length), 0), ' ') << length << " bytes";
    EXPECT_EQ(screen->CharAt(0, 1), 'z') << length << " bytes";
    EXPECT_EQ(Cursor().X, 1) << length << " bytes";
    EXPECT_EQ(Cursor().Y, 1) << length << " bytes";
  }
}

// The buffer still holds the longer statement's bytes past the short one's.
TEST_F(CrtTest, AShortStatementPutsNoneOfTheBytesPastIt) {
  Write(std::string(40, 'x') + "\r\n");
  Write("ab");
  EXPECT_EQ(Row(1), "ab");
  EXPECT_EQ(Cursor().X, 2);
  EXPECT_EQ(Cursor().Y, 1);
}

TEST_F(CrtTest, AFullBufferOfOrdinaryCharactersLosesNone) {
  std::string bytes(256, 'x');
  bytes[255] = 'Z';
  Write(bytes);
  EXPECT_EQ(screen->CharAt(255 % 80, 255 / 80), 'Z');
  EXPECT_EQ(Cursor().X, 256 % 80);
  EXPECT_EQ(Cursor().Y, 256 / 80);
}

TEST_F(CrtTest, OutputStartsWhereTheConsoleCursorStands) {
  screen->MoveCursor({30, 12});
  Write("first");
  EXPECT_EQ(Row(12), std::string(30, ' ') + "first");
  // Something else moves the cursor between two statements.
  screen->MoveCursor({2, 3});
  Write("second");
  EXPECT_EQ(Row(3), "  second");
  EXPECT_EQ(Cursor().X, 8);
  EXPECT_EQ(Cursor().Y, 3);
}

TEST_F(CrtTest, EmptyFlushChangesNothing) {
  screen->MoveCursor({4, 4});
  Write("");
  EXPECT_EQ(screen->CountOps(Op::WriteCharacter), 0);
  EXPECT_EQ(screen->CountOps(Op::Scroll), 0);
  EXPECT_EQ(Cursor().X, 4);
  EXPECT_EQ(Cursor().Y, 4);
}

TEST_F(CrtTest, OneStatementPutsEachCellCharacterFirstAndMovesTheCursorOnce) {
  screen->MoveCursor({3, 1});
  Write("ab\r\nc");
  // Code page switched to the ANSI one for the call, then given back.
  ASSERT_GE(screen->LogSize(), 2);
  EXPECT_EQ(screen->LogAt(0).Kind, Op::SetCodePage);
  EXPECT_EQ(screen->LogAt(0).Value, platform::CodePageAnsi);
  const auto& last = screen->LogAt(screen->LogSize() - 1);
  EXPECT_EQ(last.Kind, Op::SetCodePage);
  EXPECT_EQ(last.Value, 437u);
  EXPECT_EQ(screen->OutputCodePage(), 437u);

  struct Expected {
    Op kind;
    int16_t x, y;
    uint32_t value;
  };
  const Expected expected[] = {
      {Op::WriteCharacter, 3, 1, 'a'}, {Op::WriteAttribute, 3, 1, 7},
      {Op::WriteCharacter, 4, 1, 'b'}, {Op::WriteAttribute, 4, 1, 7},
      {Op::WriteCharacter, 0, 2, 'c'}, {Op::WriteAttribute, 0, 2, 7},
      {Op::SetCursor, 1, 2, 0},
  };
  ASSERT_EQ(screen->LogSize(), 2 + static_cast<int>(std::size(expected)));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const auto& entry = screen->LogAt(static_cast<int>(i + 1));
    EXPECT_EQ(entry.Kind, expected[i].kind) << "call " << i;
    EXPECT_EQ(entry.Position.X, expected[i].x) << "call " << i;
    EXPECT_EQ(entry.Position.Y, expected[i].y) << "call " << i;
    EXPECT_EQ(entry.Value, expected[i].value) << "call " << i;
    EXPECT_EQ(entry.CodePage, platform::CodePageAnsi) << "call " << i;
  }
}

TEST_F(SmallWindowTest, RemoveLineMovesTheLinesBelowUp) {
  Write("row0\r\nrow1\r\nrow2\r\nrow3");
  RemoveLine(2);
  EXPECT_EQ(Window(0), "row0");
  EXPECT_EQ(Window(1), "row2");
  EXPECT_EQ(Window(2), "row3");
  EXPECT_EQ(Window(3), "");
  EXPECT_EQ(screen->AttrAt(5, 5), 0x1E);
  ExpectSurroundingsUntouched();
}

// A window of a single line has no lines below the one that scrolling
// removes: each scroll still leaves it blank, and the buffer's rows above and
// below it keep their content.
TEST_F(CrtTest, AWindowOfOneLineIsBlankedByEachScroll) {
  Start({.columns = 20, .rows = 5, .window = {5, 2, 14, 2}, .attribute = 0x1E,
         .cursor = {5, 2}});
  screen->PutText(0, 1, "above-above-above-ab", 7);
  screen->PutText(0, 3, "below-below-below-be", 7);
  Write("longer text\r\nab");
  EXPECT_EQ(Row(2), "     ab");
  EXPECT_EQ(Cursor().X, 7);
  EXPECT_EQ(Cursor().Y, 2);
  for (int x = 5; x <= 14; ++x) EXPECT_EQ(screen->AttrAt(x, 2), 0x1E) << "column " << x;
  EXPECT_EQ(Row(1), "above-above-above-ab");
  EXPECT_EQ(Row(3), "below-below-below-be");

  RemoveLine(1);
  EXPECT_EQ(Row(2), "");
  EXPECT_EQ(Row(1), "above-above-above-ab");
  EXPECT_EQ(Row(3), "below-below-below-be");
}

TEST_F(SmallWindowTest, RemovingTheBottomLineBlanksItAlone) {
  Write("row0\r\nrow1\r\nrow2\r\nrow3");
  RemoveLine(4);
  EXPECT_EQ(Window(0), "row0");
  EXPECT_EQ(Window(1), "row1");
  EXPECT_EQ(Window(2), "row2");
  EXPECT_EQ(Window(3), "");
  EXPECT_EQ(screen->AttrAt(5, 5), 0x1E);
  ExpectSurroundingsUntouched();
}

TEST_F(SmallWindowTest, WriteStrTreatsControlCharactersAsOrdinary) {
  CurrX = 6;
  CurrY = 3;
  WriteStr("a\rb\n");
  EXPECT_EQ(screen->CharAt(5, 2), 'a');
  EXPECT_EQ(screen->CharAt(6, 2), '\r');
  EXPECT_EQ(screen->CharAt(7, 2), 'b');
  EXPECT_EQ(screen->CharAt(8, 2), '\n');
  EXPECT_EQ(CurrX, 10u);
  EXPECT_EQ(CurrY, 3u);
}

}  // namespace
}  // namespace crttest
