// What ReadKey delivers for the byte sequences that terminals without the
// kitty keyboard protocol send (xterm, tmux, rxvt, the Linux console): the
// decoder's key events go into the console input queue as they would from
// the terminal, and the keyboard layer's own rules make the key codes.  A
// wrong virtual-key code, scan code, character or state bit in the decoder
// shows here as a wrong code, whatever the decoder's own tables say.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/key_decoder.h"
#include "crt_fixture.h"

namespace {

struct Case {
  const char* what;
  std::string bytes;
  std::vector<int> delivered;
};

class TerminalReadKey : public crttest::CrtTest {
 protected:
  std::vector<int> Deliver(const std::string& bytes) {
    terminal::KeyDecoder decoder;  // the terminal's erase character is DEL
    decoder.Feed(bytes.data(), bytes.size(), 1000);
    decoder.Tick(1000 + terminal::KeyDecoder::EscapeTimeoutMs);
    platform::KEY_EVENT_RECORD key;
    while (decoder.Pop(&key)) {
      platform::INPUT_RECORD record{};
      record.EventType = platform::KEY_EVENT;
      record.KeyEvent = key;
      EXPECT_TRUE(keyboard->Push(record));
    }
    std::vector<int> codes;
    while (KeyPressed()) codes.push_back(static_cast<uint8_t>(ReadKey()));
    return codes;
  }

  void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      Start(crttest::ScreenShape{});
      EXPECT_EQ(Deliver(c.bytes), c.delivered);
    }
  }
};

TEST_F(TerminalReadKey, CharactersAndControlKeys) {
  Check({
      {"letters, digits, punctuation, shifted punctuation", "aZ0-_/?~", {97, 90, 48, 45, 95, 47, 63, 126}},
      {"Enter and keypad Enter", "\r\x1bOM", {13, 13}},
      {"Ctrl+J, a line feed", "\n", {10}},
      {"Tab and Shift+Tab", "\t\x1b[Z", {9, 0, 15}},
      {"Backspace (the erase character) and Ctrl+Backspace", "\x7f\b", {8, 127}},
      {"Escape", "\x1b", {27}},
      {"Ctrl+A, Ctrl+S, Ctrl+Q, Ctrl+Z", "\x01\x13\x11\x1a", {1, 19, 17, 26}},
      {"Ctrl+\\ Ctrl+] Ctrl+^ Ctrl+_", "\x1c\x1d\x1e\x1f", {28, 29, 30, 31}},
      {"typed UTF-8 in 1252, '?' where it has none", "\xc3\xa9\xe2\x82\xac\xe2\x9c\x93", {233, 128, 63}},
  });
}

TEST_F(TerminalReadKey, AltWithAKeyIsExtended) {
  Check({
      {"Alt+Enter", "\x1b\r", {0, 166}},
      {"Alt+A, with and without Shift", "\x1b" "a\x1b" "A", {0, 30, 0, 30}},
      {"Alt with the top row: 1, 0, minus, equals", "\x1b" "1\x1b" "0\x1b-\x1b=", {0, 120, 0, 129, 0, 130, 0, 131}},
      {"Alt+slash", "\x1b/", {0, 164}},
      {"Alt+Delete, by the modifier and by ESC", "\x1b[3;3~\x1b\x1b[3~", {0, 163, 0, 163}},
      {"Alt+keypad minus", "\x1b\x1bOm", {0, 74}},
  });
}

TEST_F(TerminalReadKey, CursorAndEditingKeysInEveryForm) {
  Check({
      {"Up, CSI and SS3", "\x1b[A\x1bOA", {0, 72, 0, 72}},
      {"Home, Left, Right, End for the line editor",
       "\x1b[H\x1bOH\x1b[1~\x1b[7~\x1b[D\x1b[C\x1b[F\x1bOF\x1b[4~\x1b[8~",
       {0, 71, 0, 71, 0, 71, 0, 71, 0, 75, 0, 77, 0, 79, 0, 79, 0, 79, 0, 79}},
      {"Insert, Delete, Page Up, Page Down", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0, 82, 0, 83, 0, 73, 0, 81}},
      {"Ctrl+Left, xterm and rxvt", "\x1b[1;5D\x1bOd", {0, 115, 0, 115}},
      {"Ctrl+Right, Ctrl+Home, Ctrl+End", "\x1b[1;5C\x1b[1;5H\x1b[1;5F", {0, 116, 0, 119, 0, 117}},
      {"Ctrl+Up, Ctrl+Down", "\x1b[1;5A\x1b[1;5B", {0, 141, 0, 145}},
      {"Ctrl+Page Up, Ctrl+Page Down, Ctrl+Insert, Ctrl+Delete",
       "\x1b[5;5~\x1b[6;5~\x1b[2;5~\x1b[3;5~", {0, 132, 0, 118, 0, 146, 0, 147}},
      {"Shift changes nothing on the cursor block", "\x1b[1;2A\x1b[a", {0, 72, 0, 72}},
      {"keypad slash", "\x1bOo", {0, 53}},
  });
}

TEST_F(TerminalReadKey, FunctionKeysWithTheirModifiers) {
  Check({
      {"F1 in every form", "\x1bOP\x1b[11~\x1b[[A\x1b[P", {0, 59, 0, 59, 0, 59, 0, 59}},
      {"F1 with Shift, Ctrl, Alt", "\x1b[1;2P\x1b[1;5P\x1b[1;3P", {0, 84, 0, 94, 0, 104}},
      {"Alt+F1 by ESC", "\x1b\x1bOP", {0, 104}},
      {"F5, F10", "\x1b[15~\x1b[21~", {0, 63, 0, 68}},
      {"Shift+F10, Ctrl+F10, Alt+F10", "\x1b[21;2~\x1b[21;5~\x1b[21;3~", {0, 93, 0, 103, 0, 113}},
      {"F11, F12", "\x1b[23~\x1b[24~", {0, 133, 0, 134}},
      {"F11 and F12 with Shift, Ctrl, Alt", "\x1b[23;2~\x1b[24;2~\x1b[23;5~\x1b[24;5~\x1b[23;3~\x1b[24;3~",
       {0, 135, 0, 136, 0, 137, 0, 138, 0, 139, 0, 140}},
      {"rxvt's Shift+F3 and Ctrl+F1", "\x1b[25~\x1b[11^", {0, 86, 0, 94}},
      {"Shift+F3 when no cursor report is expected", "\x1b[1;2R", {0, 86}},
  });
}

// The forms of older terminals, and input that is no key between keys.
TEST_F(TerminalReadKey, OlderFormsAndForeignInput) {
  Check({
      {"Shift+F1 and Ctrl+F4 as SS3 1;m P..S", "\x1bO1;2P\x1bO1;5S", {0, 84, 0, 97}},
      {"the Linux console's Shift+Tab and keypad 5", "\x1b\t\x1b[G", {0, 15, 0, 76}},
      {"answers, mouse and focus reports, paste brackets between 1 and 2",
       "1\x1b]11;rgb:0000/0000/0000\x1b\\\x1b[M !!\x1b[?1036;1$y\x1bP1$r0m\x1b\\\x1b[<0;3;4M"
       "\x1b[I\x1b[200~\x1b[201~2",
       {'1', '2'}},
  });
}

}  // namespace
