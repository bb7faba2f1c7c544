// The key decoder's tables: byte strings that terminals send and the key
// events each must give.  The decoder's tests check every row
// (key_decoder_test.cpp), and the fuzz targets' seeds are made from them
// (fuzz_seeds.cpp).
#include <string>
#include <vector>

#include "decoder_cases.h"

namespace terminal::decoder_cases {

// The forms of every key of xterm, tmux, rxvt and the Linux console.
const std::vector<Case>& KeyForms() {
  // Every row runs through DecodeAtOnce and DecodeSplit, so it must hold for both. An empty key
  // list means the bytes are swallowed. Modifier parameters are 1 plus a sum of Shift 1, Alt 2,
  // Ctrl 4 and Meta 8: "1;6B" gives 6 - 1 = 5, Ctrl+Shift+Down, while "1;9A" gives 8, Meta alone,
  // and so plain Up. Literals such as "\x1b" "a" are split because a hex escape takes in all hex
  // digits that follow. Ctrl+Space needs std::string(1, '\0'), as "\0" would convert to an empty
  // string.
  static const std::vector<Case> cases = {
      // Characters.
      {"letter", "a", {{65, 30, 'a', 0}}},
      {"capital", "Z", {{90, 44, 'Z', Shift}}},
      {"digit", "1", {{'1', 2, '1', 0}}},
      {"zero", "0", {{'0', 11, '0', 0}}},
      {"shifted digit", "!", {{'1', 2, '!', Shift}}},
      {"space", " ", {{32, 57, ' ', 0}}},
      {"minus", "-", {{189, 12, '-', 0}}},
      {"plus", "+", {{187, 13, '+', Shift}}},
      {"slash", "/", {{191, 53, '/', 0}}},
      {"question mark", "?", {{191, 53, '?', Shift}}},
      {"tilde", "~", {{192, 41, '~', Shift}}},
      {"backslash", "\\", {{220, 43, '\\', 0}}},
      {"quote", "'", {{222, 40, '\'', 0}}},
      {"several", "ab", {{65, 30, 'a', 0}, {66, 48, 'b', 0}}},
      // Control characters.
      {"Enter (CR)", "\r", {Enter}},
      {"Ctrl+J (LF)", "\n", {{'J', 36, '\n', Ctrl}}},
      {"Tab", "\t", {{9, 15, 9, 0}}},
      {"Shift+Tab", "\x1b[Z", {{9, 15, 9, Shift}}},
      {"Backspace (DEL, the erase character)", "\x7f", {{8, 14, 8, 0}}},
      {"Ctrl+Backspace (BS)", "\b", {{8, 14, 0x7f, Ctrl}}},
      {"Ctrl+A", "\x01", {{'A', 30, 1, Ctrl}}},
      {"Ctrl+S", "\x13", {{'S', 31, 19, Ctrl}}},
      {"Ctrl+Q", "\x11", {{'Q', 16, 17, Ctrl}}},
      {"Ctrl+V", "\x16", {{'V', 47, 22, Ctrl}}},
      {"Ctrl+Y", "\x19", {{'Y', 21, 25, Ctrl}}},
      {"Ctrl+Z", "\x1a", {{'Z', 44, 26, Ctrl}}},
      {"Ctrl+Backslash", "\x1c", {{220, 43, 28, Ctrl}}},
      {"Ctrl+Space", std::string(1, '\0'), {{32, 57, 0, Ctrl}}},
      // Escape and Alt.
      {"lone ESC", "\x1b", {Escape}},
      {"Alt+a", "\x1b" "a", {{65, 30, 'a', Alt}}},
      {"Alt+Shift+a", "\x1b" "A", {{65, 30, 'A', Alt | Shift}}},
      {"Alt+1", "\x1b" "1", {{'1', 2, '1', Alt}}},
      {"Alt+Enter", "\x1b\r", {With(Enter, Alt)}},
      {"Alt+Backspace", "\x1b\x7f", {{8, 14, 8, Alt}}},
      {"Alt+Escape", "\x1b\x1b", {With(Escape, Alt)}},
      {"ESC then Alt+x", "\x1b\x1bx", {Escape, {'X', 45, 'x', Alt}}},
      {"Alt+[ (ESC [ alone)", "\x1b[", {{219, 26, '[', Alt}}},
      {"Alt+O (ESC O alone)", "\x1bO", {{'O', 24, 'O', Alt | Shift}}},
      {"ESC then Alt+[ (ESC ESC [ alone)", "\x1b\x1b[", {Escape, {219, 26, '[', Alt}}},
      {"ESC then Alt+O (ESC ESC O alone)", "\x1b\x1bO", {Escape, {'O', 24, 'O', Alt | Shift}}},
      {"Alt+[ then [ (ESC [ [ alone)", "\x1b[[", {{219, 26, '[', Alt}, {219, 26, '[', 0}}},
      // Cursor keys: CSI and SS3, modifiers, ESC prefix, rxvt.
      {"Up CSI", "\x1b[A", {Up}},
      {"Down CSI", "\x1b[B", {Down}},
      {"Right CSI", "\x1b[C", {Right}},
      {"Left CSI", "\x1b[D", {Left}},
      {"Up SS3", "\x1bOA", {Up}},
      {"Left SS3", "\x1bOD", {Left}},
      {"Shift+Up", "\x1b[1;2A", {With(Up, Shift)}},
      {"Alt+Right", "\x1b[1;3C", {With(Right, Alt)}},
      {"Ctrl+Left", "\x1b[1;5D", {With(Left, Ctrl)}},
      {"Ctrl+Shift+Down", "\x1b[1;6B", {With(Down, Ctrl | Shift)}},
      {"Ctrl+Alt+Shift+Up", "\x1b[1;8A", {With(Up, Ctrl | Alt | Shift)}},
      {"Meta is left out", "\x1b[1;9A", {Up}},
      {"Alt+Up by ESC prefix", "\x1b\x1b[A", {With(Up, Alt)}},
      {"Alt+Up by ESC prefix, SS3", "\x1b\x1bOA", {With(Up, Alt)}},
      {"rxvt Shift+Up", "\x1b[a", {With(Up, Shift)}},
      {"rxvt Shift+Left", "\x1b[d", {With(Left, Shift)}},
      {"rxvt Ctrl+Right", "\x1bOc", {With(Right, Ctrl)}},
      // Editing block.
      {"Home CSI H", "\x1b[H", {Home}},
      {"Home SS3 H", "\x1bOH", {Home}},
      {"Home CSI 1~ (tmux, Linux console)", "\x1b[1~", {Home}},
      {"Home CSI 7~ (rxvt)", "\x1b[7~", {Home}},
      {"End CSI F", "\x1b[F", {End}},
      {"End SS3 F", "\x1bOF", {End}},
      {"End CSI 4~", "\x1b[4~", {End}},
      {"End CSI 8~", "\x1b[8~", {End}},
      {"Ctrl+Home", "\x1b[1;5H", {With(Home, Ctrl)}},
      {"rxvt Shift+Home", "\x1b[7$", {With(Home, Shift)}},
      {"rxvt Ctrl+End", "\x1b[8^", {With(End, Ctrl)}},
      {"rxvt Ctrl+Shift+Delete", "\x1b[3@", {With(Delete, Ctrl | Shift)}},
      {"Insert", "\x1b[2~", {Insert}},
      {"Delete", "\x1b[3~", {Delete}},
      {"Alt+Delete", "\x1b[3;3~", {With(Delete, Alt)}},
      {"Alt+Delete by ESC prefix", "\x1b\x1b[3~", {With(Delete, Alt)}},
      {"Ctrl+Delete", "\x1b[3;5~", {With(Delete, Ctrl)}},
      {"Page Up", "\x1b[5~", {PageUp}},
      {"Page Down", "\x1b[6~", {PageDown}},
      {"Shift+Page Down", "\x1b[6;2~", {With(PageDown, Shift)}},
      // Function keys.
      {"F1 SS3", "\x1bOP", {F(1)}},
      {"F2 SS3", "\x1bOQ", {F(2)}},
      {"F3 SS3", "\x1bOR", {F(3)}},
      {"F4 SS3", "\x1bOS", {F(4)}},
      {"F1 CSI 11~ (rxvt)", "\x1b[11~", {F(1)}},
      {"F4 CSI 14~ (rxvt)", "\x1b[14~", {F(4)}},
      {"F1 CSI [A (Linux console)", "\x1b[[A", {F(1)}},
      {"F5 CSI [E (Linux console)", "\x1b[[E", {F(5)}},
      {"F5", "\x1b[15~", {F(5)}},
      {"F6", "\x1b[17~", {F(6)}},
      {"F9", "\x1b[20~", {F(9)}},
      {"F10", "\x1b[21~", {F(10)}},
      {"F11", "\x1b[23~", {F(11)}},
      {"F12", "\x1b[24~", {F(12)}},
      {"Shift+F1", "\x1b[1;2P", {With(F(1), Shift)}},
      {"Ctrl+F1", "\x1b[1;5P", {With(F(1), Ctrl)}},
      {"Alt+F1", "\x1b[1;3P", {With(F(1), Alt)}},
      {"Alt+F1 by ESC prefix", "\x1b\x1bOP", {With(F(1), Alt)}},
      {"Shift+F1 old SS3 form", "\x1bO2P", {With(F(1), Shift)}},
      {"Shift+F3 when no report is expected", "\x1b[1;2R", {With(F(3), Shift)}},
      {"Shift+F5", "\x1b[15;2~", {With(F(5), Shift)}},
      {"Ctrl+F12", "\x1b[24;5~", {With(F(12), Ctrl)}},
      {"rxvt Shift+F3", "\x1b[25~", {With(F(3), Shift)}},
      {"rxvt Shift+F10", "\x1b[34~", {With(F(10), Shift)}},
      {"rxvt Ctrl+F1", "\x1b[11^", {With(F(1), Ctrl)}},
      // Application keypad.
      {"keypad Enter", "\x1bOM", {{13, 28, 13, Enh}}},
      {"keypad slash", "\x1bOo", {{111, 53, '/', Enh}}},
      {"keypad asterisk", "\x1bOj", {{106, 55, '*', 0}}},
      {"keypad plus", "\x1bOk", {{107, 78, '+', 0}}},
      {"keypad minus", "\x1bOm", {{109, 74, '-', 0}}},
      {"keypad point", "\x1bOn", {{110, 83, '.', 0}}},
      {"keypad 7", "\x1bOw", {{103, 71, '7', 0}}},
      {"keypad 0", "\x1bOp", {{96, 82, '0', 0}}},
      {"Alt+keypad 6", "\x1b\x1bOv", {{102, 77, '6', Alt}}},
      {"keypad 5 without Num Lock", "\x1b[E", {{12, 76, 0, 0}}},
      {"keypad 5 without Num Lock, SS3", "\x1bOE", {{12, 76, 0, 0}}},
      // Typed UTF-8 becomes 1252.
      {"e acute", "\xc3\xa9", {{0, 0, 0xe9, 0}}},
      {"euro sign", "\xe2\x82\xac", {{0, 0, 0x80, 0}}},
      {"left double quote", "\xe2\x80\x9c", {{0, 0, 0x93, 0}}},
      {"Alt+e acute", "\x1b\xc3\xa9", {{0, 0, 0xe9, Alt}}},
      {"no 1252 byte", "\xe2\x9c\x93", {{191, 53, '?', Shift}}},
      {"four-byte character", "\xf0\x9f\x98\x80", {{191, 53, '?', Shift}}},
      // Garbage: dropped or delivered, never held.
      {"stray continuation byte", "\x80", {{191, 53, '?', Shift}}},
      {"byte that starts nothing", "\xff", {{191, 53, '?', Shift}}},
      {"overlong encoding", "\xc0\xaf", {{191, 53, '?', Shift}, {191, 53, '?', Shift}}},
      {"encoded surrogate", "\xed\xa0\x80", {{191, 53, '?', Shift}}},
      {"cut-off character", "\xc3" "a", {{191, 53, '?', Shift}, {65, 30, 'a', 0}}},
      {"cut-off character at the end", "\xe2\x82", {{191, 53, '?', Shift}}},
      {"unknown final", "\x1b[5x", {}},
      {"unknown tilde number", "\x1b[99~", {}},
      {"focus in", "\x1b[I", {}},
      {"bracketed paste start", "\x1b[200~", {}},
      {"SGR mouse report", "\x1b[<0;3;4M", {}},
      {"secondary device attributes", "\x1b[>41;320;0c", {}},
      {"intermediate byte", "\x1b[1 q", {}},
      {"overlong parameters", "\x1b[" + std::string(100, '1') + "~", {}},
      {"unfinished sequence with parameters", "\x1b[1;", {}},
      {"sequence broken off by Enter", "\x1b[1;\r", {Enter}},
      {"sequence broken off by ESC", "\x1b[1\x1b[B", {Down}},
      {"SS3 broken off", "\x1bO\x7f", {{8, 14, 8, 0}}},
      {"key after a sequence", "\x1b[Ax", {Up, {'X', 45, 'x', 0}}},
      {"device attributes reply", "\x1b[?62;22c", {}},
      {"keyboard flags reply", "\x1b[?0u", {}},
  };
  return cases;
}

// Input that is no key: terminal answers, reports, strings, paste brackets.
const std::vector<Case>& InputThatIsNoKey() {
  // Ordinary keys placed around a report show that exactly its bytes were consumed. With "1", a
  // report and "2", the result must be {one, two}: reading too far would lose the 2, and stopping
  // early would let the report's tail through as extra keys. The static table copies these values
  // on the first call, so it doesn't depend on the locals afterwards.
  const Key one{'1', 2, '1', 0}, two{'2', 3, '2', 0}, a{65, 30, 'a', 0}, b{66, 48, 'b', 0};
  // 10 bytes of introducer and prefix, 300 of filler and a two-byte ST make 312 bytes, none of
  // which may come out as a key.
  const std::string longColour = "\x1b]4;1;rgb:" + std::string(300, 'f') + "\x1b\\";
  // Filler for the longest string body: the rows put "4;" after the introducer, so 2 +
  // (MaxStringLength - 2) is exactly MaxStringLength. With BEL next, the whole string is dropped
  // and the "1" after it is a key. With "12" next, the 1 is one byte too many, so the string ends
  // there and both digits are keys. Changing the "4;" prefix in those rows means changing the 2
  // here.
  const std::string full(KeyDecoder::MaxStringLength - 2, 'f');
  // The X10 mouse report is ESC [ M plus three raw bytes, taken whatever their values: in
  // "\x1b[M\x1b[A" "1" the second ESC [ A is that payload, not Up, and only the 1 is a key. With
  // parameters before the M, as in "32;10;5M", no payload follows. Paste brackets vanish, but the
  // text between them is typed as usual. "24;80R" is dropped as a cursor report, although "1;2R"
  // in KeyForms is Shift+F3. Carriage return, line feed and tab inside a string do not end it.
  static const std::vector<Case> cases = {
      {"colour answer up to ST", "\x1b]11;rgb:0000/0000/0000\x1b\\", {}},
      {"colour answer up to BEL", "\x1b]10;rgb:ffff/ffff/ffff\x07", {}},
      {"colour answer between two keys", "1\x1b]11;rgb:0000/0000/0000\x1b\\" "2", {one, two}},
      {"a long one", "1" + longColour + "2", {one, two}},
      {"one as long as a string may be", "\x1b]4;" + full + "\x07" "1", {one}},
      {"one past the bound ends there; what follows is read anew", "\x1b]4;" + full + "12", {one, two}},
      {"a long one with control bytes past the bound",
       "\x1b]52;c;" + std::string(40, 'A') + "\r\n\t" + std::string(40, 'B') + "\x07" "1", {one}},
      {"device control string (a setting's report)", "\x1b" "P1$r0m\x1b\\", {}},
      {"device control string (the terminal's version)", "\x1bP>|xterm(390)\x1b\\" "1", {one}},
      {"application program command", "\x1b_Gi=1;OK\x1b\\", {}},
      {"privacy message", "\x1b^note\x1b\\", {}},
      {"start of string", "\x1bXnote\x1b\\", {}},
      {"UTF-8 inside a string", "\x1b]2;caf\xc3\xa9\x07" "1", {one}},
      {"X10 mouse report", "1\x1b[M !!2", {one, two}},
      {"X10 mouse report far right (high bytes)", "\x1b[M#\xff\xfe" "1", {one}},
      {"X10 mouse report whose bytes look like ESC [", "\x1b[M\x1b[A" "1", {one}},
      {"urxvt mouse report", "\x1b[32;10;5M", {}},
      {"SGR mouse press and release", "\x1b[<0;3;4M\x1b[<0;3;4m", {}},
      {"mode report", "1\x1b[?1036;1$y2", {one, two}},
      {"ANSI mode report", "\x1b[4;2$y", {}},
      {"focus in and out", "\x1b[I\x1b[O", {}},
      {"paste brackets around pasted text", "\x1b[200~ab\x1b[201~", {a, b}},
      {"status report", "\x1b[0n", {}},
      {"cursor report with the page", "\x1b[?5;10;1R", {}},
      {"cursor report nobody asked for", "1\x1b[24;80R2", {one, two}},
      {"window size report", "\x1b[8;24;80t", {}},
      {"tertiary attributes", "\x1bP!|00000000\x1b\\", {}},
  };
  return cases;
}

// A string control's introducer typed as a key, with no terminator.
const std::vector<Case>& UnterminatedStrings() {
  // ESC ] and ESC P are also the openings of an operating system command and a device control
  // string, so the first two bytes cannot tell a key from a string. The capital P carries Shift as
  // well as Alt; the bracket needs no Shift.
  const Key altBracket{221, 27, ']', Alt}, altP{'P', 25, 'P', Alt | Shift};
  // With no terminator, the opening becomes an Alt key and the bytes held after it are decoded
  // afresh: "\x1b]1" gives Alt+] and then 1, and a lone 0xC3 gives '?', as it would outside a
  // string. DecodeAtOnce ticks once, EscapeTimeoutMs after feeding, so everything must be settled
  // by then. An ESC inside ends the string as ST only with a backslash after it; in "\x1b]\x1b[A"
  // it starts Up instead. Two ESCs before ] give a separate Escape, whereas in KeyForms two before
  // [A give a single Up with Alt.
  static const std::vector<Case> cases = {
      {"Alt+]", "\x1b]", {altBracket}},
      {"Alt+Shift+P", "\x1bP", {altP}},
      {"Alt+_ and Alt+^", "\x1b_", {{189, 12, '_', Alt | Shift}}},
      {"Alt+] then 1 (settled by time)", "\x1b]1", {altBracket, {'1', 2, '1', 0}}},
      {"Alt+] then an e acute", "\x1b]\xc3\xa9", {altBracket, {0, 0, 0xe9, 0}}},
      {"Alt+] then a cut-off character", "\x1b]\xc3", {altBracket, {191, 53, '?', Shift}}},
      {"Alt+] then Enter", "\x1b]\r", {altBracket, Enter}},
      {"Alt+] then Up", "\x1b]\x1b[A", {altBracket, Up}},
      {"Alt+] twice", "\x1b]\x1b]", {altBracket, altBracket}},
      {"Alt+] then Escape", "\x1b]x\x1b", {altBracket, {'X', 45, 'x', 0}, Escape}},
      {"Escape, then Alt+]", "\x1b\x1b]", {Escape, altBracket}},
  };
  return cases;
}

// Forms that older terminals send.
const std::vector<Case>& OlderTerminalForms() {
  // A single parameter before a letter is the modifier here: "2A" gives 2 - 1 = 1, Shift+Up; "5P"
  // gives 4, Ctrl+F1; "1A" gives 0, plain Up. Before a tilde the first parameter names the key
  // instead, as in "3~" for Delete in KeyForms. With two parameters after ESC O, the second is the
  // modifier, so "1;3Q" is Alt+F2. ESC Tab is an exception to the ESC prefix meaning Alt: it gives
  // Shift+Tab, while ESC with a carriage return gives Alt+Enter. CSI G gives the same event as CSI
  // E, with no character and no modifier.
  static const std::vector<Case> cases = {
      {"Shift+F1 as SS3 1;2 P (older VTE)", "\x1bO1;2P", {With(F(1), Shift)}},
      {"Alt+F2 as SS3 1;3 Q", "\x1bO1;3Q", {With(F(2), Alt)}},
      {"Ctrl+F4 as SS3 1;5 S", "\x1bO1;5S", {With(F(4), Ctrl)}},
      {"Shift+Up as CSI 2 A (xterm's older form)", "\x1b[2A", {With(Up, Shift)}},
      {"Ctrl+F1 as CSI 5 P", "\x1b[5P", {With(F(1), Ctrl)}},
      {"Up as CSI 1 A", "\x1b[1A", {Up}},
      {"Shift+Tab as ESC Tab (the Linux console)", "\x1b\t", {ShiftTab}},
      {"keypad 5 as CSI G (the Linux console)", "\x1b[G", {Begin}},
  };
  return cases;
}

}  // namespace terminal::decoder_cases
