// The line editor: one line typed with echo at the tracked cursor, edited in
// place, handed back followed by CR LF.
#include "crt_fixture.h"

#include <functional>
#include <string>

namespace crttest {
namespace {

using Op = platform::MemoryScreen::Op;

class LineEditorTest : public CrtTest {
 public:
  void Up() { Extended(38, 72); }
  void Delete() { Extended(46, 83); }
  void F1() { Press(112, 59, 0); }
  void Escape() { Press(27, 1, 27); }
  void Backspace() { Press(8, 14, 8); }
  void Ctrl(char letter) {
    const auto vk = static_cast<uint16_t>(letter - 'a' + 'A');
    Press(vk, 0, static_cast<char>(letter - 'a' + 1), platform::LEFT_CTRL_PRESSED);
  }
};

// Each case: keys typed on an empty line at the top-left of an 80-column
// window, the line handed back, and the first row of the screen.
struct EditCase {
  const char* name;
  std::function<void(LineEditorTest&)> keys;
  std::string line;
  std::string echo;
};

class EditTest : public LineEditorTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditTest, HandsBackTheLineWithItsEcho) {
  const EditCase& c = GetParam();
  c.keys(*this);
  EXPECT_EQ(ReadLine(), c.line);
  EXPECT_EQ(Row(0), c.echo);
  // Enter's echo leaves the cursor at the start of the next line.
  EXPECT_EQ(Cursor().X, 0);
  EXPECT_EQ(Cursor().Y, 1);
}


INSTANTIATE_TEST_SUITE_P(
    LineEditor, EditTest,
    ::testing::Values(
        EditCase{"EnterOnAnEmptyLine", [](LineEditorTest& t) { t.Type("\r"); }, "\r\n", ""},
        EditCase{"PlainLine", [](LineEditorTest& t) { t.Type("5 3\r"); }, "5 3\r\n", "5 3"},
        EditCase{"BackspaceAtTheEnd",
                 [](LineEditorTest& t) {
                   t.Type("12");
                   t.Backspace();
                   t.Type("4\r");
                 },
                 "14\r\n", "14"},
        EditCase{"CtrlSIsBackspace",
                 [](LineEditorTest& t) {
                   t.Type("12");
                   t.Ctrl('s');
                   t.Type("\r");
                 },
                 "1\r\n", "1"},
        EditCase{"BackspaceOnAnEmptyLine",
                 [](LineEditorTest& t) {
                   t.Backspace();
                   t.Type("7\r");
                 },
                 "7\r\n", "7"},
        EditCase{"TypingAfterLeftOverwrites",
                 [](LineEditorTest& t) {
                   t.Type("abc");
                   t.Left();
                   t.Left();
                   t.Type("X\r");
                 },
                 "aXc\r\n", "aXc"},
        EditCase{"BackspaceAwayFromTheEndDoesNothing",
                 [](LineEditorTest& t) {
                   t.Type("abc");
                   t.Left();
                   t.Backspace();
                   t.Type("\r");
                 },
                 "abc\r\n", "abc"},
        EditCase{"BackspaceWorksAgainAfterEnd",
                 [](LineEditorTest& t) {
                   t.Type("abc");
                   t.Home();
                   t.Backspace();
                   t.End();
                   t.Backspace();
                   t.Type("\r");
                 },
                 "ab\r\n", "ab"},
        EditCase{"BackspaceWorksAgainAfterRight",
                 [](LineEditorTest& t) {
                   t.Type("abc");
                   t.Left();
                   t.Right();
                   t.Right();  // already at the end: nothing
                   t.Backspace();
                   t.Type("\r");
                 },
                 "ab\r\n", "ab"},
        EditCase{"BackspaceAfterOverwritingTheLastCharacter",
                 [](LineEditorTest& t) {
                   t.Type("abc");
                   t.Left();
                   t.Type("Z");
                   t.Backspace();
                   t.Type("\r");
                 },
                 "ab\r\n", "ab"},
        EditCase{"EnterInTheMiddleHandsBackTheWholeLine",
                 [](LineEditorTest& t) {
                   t.Type("1234");
                   t.Home();
                   t.Right();
                   t.Type("\r");
                 },
                 "1234\r\n", "1234"},
        EditCase{"HomeThenTypingOverwritesFromTheStart",
                 [](LineEditorTest& t) {
                   t.Type("1234");
                   t.Home();
                   t.Type("98\r");
                 },
                 "9834\r\n", "9834"},
        EditCase{"LeftAtTheStartDoesNothing",
                 [](LineEditorTest& t) {
                   t.Left();
                   t.Type("a\r");
                 },
                 "a\r\n", "a"},
        EditCase{"EscapeBlanksTheEcho",
                 [](LineEditorTest& t) {
                   t.Type("abc");
                   t.Left();
                   t.Left();
                   t.Escape();
                   t.Type("x\r");
                 },
                 "x\r\n", "x"},
        EditCase{"CtrlYBlanksTheEcho",
                 [](LineEditorTest& t) {
                   t.Type("abc");
                   t.Ctrl('y');
                   t.Type("\r");
                 },
                 "\r\n", ""},
        EditCase{"EscapeOnAnEmptyLine",
                 [](LineEditorTest& t) {
                   t.Escape();
                   t.Type("5\r");
                 },
                 "5\r\n", "5"},
        EditCase{"CtrlZIgnoredWithoutCheckEOF",
                 [](LineEditorTest& t) {
                   t.Type("1");
                   t.Ctrl('z');
                   t.Type("2\r");
                 },
                 "12\r\n", "12"},
        EditCase{"KeypadSlashIsASlash",
                 [](LineEditorTest& t) {
                   t.Type("8");
                   t.Extended(111, 53);
                   t.Type("2\r");
                 },
                 "8/2\r\n", "8/2"},
        EditCase{"OtherExtendedKeysAreIgnored",
                 [](LineEditorTest& t) {
                   t.Type("1");
                   t.Up();
                   t.Extended(40, 80);  // Down
                   t.Extended(33, 73);  // Page Up
                   t.Extended(34, 81);  // Page Down
                   t.Extended(45, 82);  // Insert
                   t.Delete();
                   t.F1();
                   t.Extended(38, 72, platform::LEFT_CTRL_PRESSED);  // Ctrl + Up
                   t.Type("2\r");
                 },
                 "12\r\n", "12"},
        EditCase{"TabIsStoredAndShownAsAGlyph", [](LineEditorTest& t) { t.Type("a\tb\r"); },
                 "a\tb\r\n", "a\tb"},
        EditCase{"BellIsStoredAndShowsNothing", [](LineEditorTest& t) { t.Type("a\ab\r"); },
                 "a\ab\r\n", "ab"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineEditorTest, LineFeedIsStoredAndMovesTheEchoDown) {
  Press(74, 36, 10, platform::LEFT_CTRL_PRESSED);  // Ctrl+J
  Type("ab\r");
  Type("x");
  Ctrl('j');
  Type("y\r");
  EXPECT_EQ(ReadLine(), "\x0a" "ab\r\n");
  EXPECT_EQ(Row(0), "");
  EXPECT_EQ(Row(1), "ab");
  EXPECT_EQ(ReadLine(), "x\ny\r\n");
  EXPECT_EQ(Row(2), "x");
  EXPECT_EQ(Row(3), " y");
}

TEST_F(LineEditorTest, CtrlZEndsTheLineWithoutEchoWhenCheckEOFIsSet) {
  CheckEOF = true;
  Type("ab");
  Ctrl('z');
  EXPECT_EQ(ReadLine(), "ab\x1a");
  EXPECT_EQ(Row(0), "ab");
  EXPECT_EQ(Cursor().X, 2);
  EXPECT_EQ(Cursor().Y, 0);
}

TEST_F(LineEditorTest, EchoStartsBehindThePrompt) {
  Write("Enter width =  ");
  Type("5 3\r");
  EXPECT_EQ(ReadLine(), "5 3\r\n");
  EXPECT_EQ(Row(0), "Enter width =  5 3");
  EXPECT_EQ(Cursor().Y, 1);
}

TEST_F(LineEditorTest, The255thCharacterIsIgnoredWithoutEcho) {
  const std::string full(254, 'a');
  Type(full.c_str());
  Type("ZZ");
  Backspace();
  Type("\r");
  EXPECT_EQ(ReadLine(), std::string(253, 'a') + "\r\n");
  // 254 characters filled rows 0 to 2 and 14 columns of row 3; the rubbed-out
  // one left a blank, and no Z was ever shown.
  EXPECT_EQ(Row(0), std::string(80, 'a'));
  EXPECT_EQ(Row(3), std::string(13, 'a'));
  for (int y = 0; y < 5; ++y) EXPECT_EQ(Row(y).find('Z'), std::string::npos);
  EXPECT_EQ(Cursor().Y, 4);
}

TEST_F(LineEditorTest, KeysStillWorkOnAFullLine) {
  Type(std::string(254, 'b').c_str());
  Type("c");
  Left();
  Right();
  Escape();
  Type("e\r");
  EXPECT_EQ(ReadLine(), "e\r\n");
  // The erase blanked the echo on its own row; the rows above keep theirs.
  EXPECT_EQ(Row(3), "e");
  EXPECT_EQ(Row(2), std::string(80, 'b'));
}

TEST_F(LineEditorTest, CursorMovementNeverCrossesToTheRowAbove) {
  Start({.columns = 10, .rows = 5, .window = {0, 0, 9, 4}});
  Type("abcdefghijkl");
  Backspace();
  Backspace();
  Backspace();
  Type("\r");
  // The third rubbed-out character, j, stays visible on the row above.
  EXPECT_EQ(ReadLine(), "abcdefghi\r\n");
  EXPECT_EQ(Row(0), "abcdefghij");
  EXPECT_EQ(Row(1), "");

  // Home from the second row leaves the cursor in the left column, while
  // the edit position goes back to the start: typing overwrites the first
  // characters and shows them there.
  Type("0123456789ab");
  Home();
  Type("XY\r");
  EXPECT_EQ(ReadLine(), "XY23456789ab\r\n");
  EXPECT_EQ(Row(2), "0123456789");
  EXPECT_EQ(Row(3), "XY");
}

TEST_F(LineEditorTest, EchoWrapsAndScrollsAtTheBottom) {
  Start({.columns = 10, .rows = 3, .window = {0, 0, 9, 2}, .cursor = {0, 2}});
  screen->PutText(0, 0, "top", 7);
  Type("0123456789xy\r");
  EXPECT_EQ(ReadLine(), "0123456789xy\r\n");
  EXPECT_EQ(Row(0), "0123456789");
  EXPECT_EQ(Row(1), "xy");
  EXPECT_EQ(Row(2), "");
  EXPECT_EQ(Cursor().Y, 2);
}

TEST_F(LineEditorTest, ExtendedKeyLeftPendingByAPauseStartsTheNextLine) {
  // The program's pause takes the leading 0 of Left.
  Left();
  EXPECT_EQ(ReadKey(), 0);
  Type("12\r");
  EXPECT_EQ(ReadLine(), "K12\r\n");
  EXPECT_EQ(Row(0), "K12");
}

// Keys that come out as an extended key with code 0: one with neither scan
// code nor character, and left Alt with a character that has no key of its
// own.  The key after them is typed as itself, not taken for their code.
TEST_F(LineEditorTest, ExtendedKeyWithCodeZeroLeavesTheNextKeyAlone) {
  Press(0, 0, 0);
  Type("5");
  Press(0, 0, static_cast<char>(0xE9), platform::LEFT_ALT_PRESSED);
  Type("G");
  Press(0, 0, 0);
  Type("K\r");
  EXPECT_EQ(ReadLine(), "5GK\r\n");
  EXPECT_EQ(Row(0), "5GK");
}

TEST_F(LineEditorTest, ShowsTheEchoInTheAnsiCodePageAndGivesTheOldOneBack) {
  Type("ab");
  keyboard->SetIdleHook(
      [](platform::MemoryKeyboard& k, void* context) {
        // While the editor waits, the cursor stands behind the echo.
        auto* screen = static_cast<platform::MemoryScreen*>(context);
        EXPECT_EQ(screen->Cursor().X, 2);
        EXPECT_EQ(screen->OutputCodePage(), platform::CodePageAnsi);
        k.Type("\r");
      },
      screen.get());
  EXPECT_EQ(ReadLine(), "ab\r\n");
  EXPECT_EQ(screen->OutputCodePage(), 437u);
  for (int i = 0; i < screen->LogSize(); ++i) {
    const auto& entry = screen->LogAt(i);
    if (entry.Kind == Op::WriteCharacter) {
      EXPECT_EQ(entry.CodePage, platform::CodePageAnsi);
    }
  }
}

}  // namespace
}  // namespace crttest
