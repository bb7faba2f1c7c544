// The key decoder's tables for terminals with the kitty keyboard protocol
// (and xterm's modifyOtherKeys): byte strings and the key events, presses
// and releases, that each must give.  kitty_keys_test.cpp checks every
// row, and the fuzz targets' seeds are made from them (fuzz_seeds.cpp).
#include "kitty_cases.h"

namespace terminal::kitty_cases {

// Writes the fields in the order the rows below list them: direction, key code, scan code,
// character, state. A printed event can so be held against its row directly.
std::ostream& operator<<(std::ostream& out, const Event& e) {
  // The character goes through int so that a control character or 0 shows as a number: Enter's
  // '\r' prints as 13. The state is a set of bits, hence hexadecimal; std::hex sticks to the
  // stream, so without std::dec the scan code of the next event printed would come out in
  // hexadecimal too.
  return out << "{" << (e.down ? "down" : "up") << ", vk " << e.vk << ", scan " << e.scan
             << ", ch " << int(e.ch) << ", state 0x" << std::hex << e.state << std::dec << "}";
}

// Alt with keypad digits, the modifier keys with their sides, the lock keys.
const std::vector<Case>& AltAndTheModifierKeys() {
  // The parameter after the semicolon is 1 plus the modifier bits (Shift 1, Alt 2, Ctrl 4, Caps
  // Lock 64, Num Lock 128), and a number after its colon is 2 for a repeat, 3 for a release. So
  // 57405;131:3 is 131 - 1 = 128 + 2, keypad 6 released with Alt and Num Lock. That one Ctrl bit
  // names no side, so the side has to be remembered from earlier events: after the left Ctrl's
  // release, 57417;5 must give RCtrl alone.
  static const std::vector<Case> cases = {
      {"Alt held, keypad 6, 5 with Num Lock, Alt released",
       "\x1b[57443;131u\x1b[57405;131u\x1b[57405;131:3u\x1b[57404;131u\x1b[57404;131:3u"
       "\x1b[57443;129:3u",
       {{Down, 18, 56, 0, Alt | Num},
        {Down, 102, 77, '6', Alt | Num},
        {Up, 102, 77, '6', Alt | Num},
        {Down, 101, 76, '5', Alt | Num},
        {Up, 101, 76, '5', Alt | Num},
        {Up, 18, 56, 0, Num}}},
      // Terminals differ in whether a modifier key's own bit is in its
      // events; the key itself tells.
      {"left Alt press and release reported without their own bit",
       "\x1b[57443u\x1b[57443;3:3u", {{Down, 18, 56, 0, Alt}, {Up, 18, 56, 0, 0}}},
      {"right Alt is enhanced, and keys pressed with it have right Alt",
       "\x1b[57449;3u\x1b[57401;3u\x1b[57449;1:3u\x1b[57401u",
       {{Down, 18, 56, 0, RAlt | Enh},
        {Down, 98, 80, '2', RAlt},
        {Up, 18, 56, 0, Enh},
        {Down, 98, 80, '2', 0}}},
      {"left and right Ctrl held together, then only the right one",
       "\x1b[57442;5u\x1b[57448;5u\x1b[57417;5u\x1b[57442;5:3u\x1b[57417;5u",
       {{Down, 17, 29, 0, Ctrl},
        {Down, 17, 29, 0, Ctrl | RCtrl | Enh},
        {Down, 37, 75, 0, Ctrl | RCtrl},
        {Up, 17, 29, 0, RCtrl},
        {Down, 37, 75, 0, RCtrl}}},
      {"both Shift keys", "\x1b[57441;2u\x1b[57447;2u\x1b[57441;2:3u\x1b[57447;1:3u",
       {{Down, 16, 42, 0, Shift}, {Down, 16, 54, 0, Shift}, {Up, 16, 42, 0, Shift}, {Up, 16, 54, 0, 0}}},
      {"a repeated key is another press", "\x1b[57405;129u\x1b[57405;129:2u\x1b[57405;129:3u",
       {{Down, 102, 77, '6', Num}, {Down, 102, 77, '6', Num}, {Up, 102, 77, '6', Num}}},
      {"lock keys", "\x1b[57358;65u\x1b[57360;129u\x1b[57359u",
       {{Down, 20, 58, 0, Caps}, {Down, 144, 69, 0, Num}, {Down, 145, 70, 0, 0}}},
      {"Super, Hyper, Meta, level shifts, F13 and media keys give nothing",
       "\x1b[57444;9u\x1b[57444;1:3u\x1b[57445u\x1b[57446u\x1b[57453u\x1b[57376u\x1b[57428u", {}},
  };
  // The table is static, built on the first call and kept, so its address stays good:
  // fuzz_seeds.cpp collects these tables as pointers.
  return cases;
}

// The numeric keypad apart from the cursor block, and the cursor and function keys in the protocol's forms.
const std::vector<Case>& KeypadKeys() {
  // Enh is what parts the two sets of arrows: 57417 and CSI D both give key 37, scan 75, but only
  // CSI D's has Enh. Parameters left out count as a plain press. With Ctrl, 57405;133 (1 + 4 +
  // 128) loses its '6' and reports 0, while keypad Enter turns from '\r' into '\n'.
  static const std::vector<Case> cases = {
      {"keypad digits", "\x1b[57399u\x1b[57403u\x1b[57406u\x1b[57408u",
       {{Down, 96, 82, '0', 0}, {Down, 100, 75, '4', 0}, {Down, 103, 71, '7', 0}, {Down, 105, 73, '9', 0}}},
      {"keypad operators", "\x1b[57409u\x1b[57411u\x1b[57412u\x1b[57413u",
       {{Down, 110, 83, '.', 0}, {Down, 106, 55, '*', 0}, {Down, 109, 74, '-', 0}, {Down, 107, 78, '+', 0}}},
      {"keypad slash and Enter are the enhanced ones", "\x1b[57410u\x1b[57414u\x1b[57414;2u\x1b[57414;5u",
       {{Down, 111, 53, '/', Enh},
        {Down, 13, 28, '\r', Enh},
        {Down, 13, 28, '\r', Shift | Enh},
        {Down, 13, 28, '\n', Ctrl | Enh}}},
      {"keypad without Num Lock: its own positions, not enhanced",
       "\x1b[57417u\x1b[57419u\x1b[57423u\x1b[57424u\x1b[57425u\x1b[57426;3u\x1b[57427u",
       {{Down, 37, 75, 0, 0},
        {Down, 38, 72, 0, 0},
        {Down, 36, 71, 0, 0},
        {Down, 35, 79, 0, 0},
        {Down, 45, 82, 0, 0},
        {Down, 46, 83, 0, Alt},
        {Down, 12, 76, 0, 0}}},
      {"Ctrl with a keypad key reports no character", "\x1b[57413;5u\x1b[57405;133u",
       {{Down, 107, 78, 0, Ctrl}, {Down, 102, 77, 0, Ctrl | Num}}},
      {"the cursor block stays enhanced, with releases and repeats",
       "\x1b[A\x1b[1;1:2A\x1b[1;1:3A\x1b[1;5D\x1b[1;5:3D\x1b[3;3~\x1b[3;3:3~\x1b[1;1:3H",
       {{Down, 38, 72, 0, Enh},
        {Down, 38, 72, 0, Enh},
        {Up, 38, 72, 0, Enh},
        {Down, 37, 75, 0, Ctrl | Enh},
        {Up, 37, 75, 0, Ctrl | Enh},
        {Down, 46, 83, 0, Alt | Enh},
        {Up, 46, 83, 0, Alt | Enh},
        {Up, 36, 71, 0, Enh}}},
      {"function keys in the protocol's forms", "\x1b[P\x1b[1;2Q\x1b[13~\x1b[13;1:3~\x1b[1;3S\x1b[24;5~",
       {{Down, 112, 59, 0, 0},
        {Down, 113, 60, 0, Shift},
        {Down, 114, 61, 0, 0},
        {Up, 114, 61, 0, 0},
        {Down, 115, 62, 0, Alt},
        {Down, 123, 88, 0, Ctrl}}},
  };
  // Each row's bytes also become fuzz seeds named by their hash. After a change to them fuzz_seeds
  // --check fails until the seeds are written anew; a change to a row's name or events alone
  // leaves the seeds as they are.
  return cases;
}

// Text keys and their characters.
const std::vector<Case>& TextKeys() {
  // Shift and Caps Lock cancel out for a letter: 97;66 is 1 + 1 + 64 and gives 'a'. In 1092::97
  // the base key 97 gives the A key's codes, but 1092 has no place in code page 1252 and becomes
  // '?'; 8364, the euro sign, becomes 0x80. With no base key to place them, 233 and 8364 have key
  // and scan code 0. Ctrl keeps a letter's low five bits: 122 & 31 = 26.
  static const std::vector<Case> cases = {
      {"plain, shifted, with Caps Lock", "\x1b[97u\x1b[97;2u\x1b[97;65u\x1b[97;66u\x1b[49;2u\x1b[47;2u",
       {{Down, 65, 30, 'a', 0},
        {Down, 65, 30, 'A', Shift},
        {Down, 65, 30, 'A', Caps},
        {Down, 65, 30, 'a', Shift | Caps},
        {Down, 49, 2, '!', Shift},
        {Down, 191, 53, '?', Shift}}},
      {"a release reports the key's character too", "\x1b[97;1:3u\x1b[32u\x1b[32;1:3u",
       {{Up, 65, 30, 'a', 0}, {Down, 32, 57, ' ', 0}, {Up, 32, 57, ' ', 0}}},
      // The character the terminal says the key types wins over the US
      // layout: a German Shift+7 is '/', not '&'.
      {"the associated text and the shifted alternate", "\x1b[55;2;47u\x1b[55:47;2u\x1b[113;;64u",
       {{Down, 55, 8, '/', Shift}, {Down, 55, 8, '/', Shift}, {Down, 81, 16, '@', 0}}},
      {"a key of another layout: its place from the base key, its character in 1252",
       "\x1b[1092::97u\x1b[233u\x1b[233;2u\x1b[8364u",
       {{Down, 65, 30, '?', 0}, {Down, 0, 0, 0xE9, 0}, {Down, 0, 0, 0xC9, Shift}, {Down, 0, 0, 0x80, 0}}},
      {"Ctrl gives the control characters", "\x1b[122;5u\x1b[122;6u\x1b[91;5u\x1b[93;5u\x1b[49;5u\x1b[32;5u",
       {{Down, 90, 44, 26, Ctrl},
        {Down, 90, 44, 26, Ctrl | Shift},
        {Down, 219, 26, 0x1B, Ctrl},
        {Down, 221, 27, 0x1D, Ctrl},
        {Down, 49, 2, 0, Ctrl},
        {Down, 32, 57, 0, Ctrl}}},
      {"Alt with a text key", "\x1b[97;3u\x1b[49;3u",
       {{Down, 65, 30, 'a', Alt}, {Down, 49, 2, '1', Alt}}},
      {"an ESC prefix still adds Alt", "\x1b\x1b[97u", {{Down, 65, 30, 'a', Alt}}},
  };
  // In the kitty target's seed the last row becomes ESC 97u: only the second ESC goes with its
  // bracket, the Alt prefix stays.
  return cases;
}

// Enter, Tab, Backspace and Escape in every form, and xterm's modifyOtherKeys.
const std::vector<Case>& EnterTabBackspaceEscape() {
  // 27 has two meanings here. Ending in u it is the Escape key; ending in ~ with three parameters
  // it marks modifyOtherKeys, modifiers then character: 27;6;97~ is Ctrl+Shift+A, character 97 &
  // 31 = 1. With only two, as in 27;5~, no event may come. Ctrl+Enter and Ctrl+Tab must give the
  // same events in both notations.
  static const std::vector<Case> cases = {
      {"protocol forms",
       "\x1b[13u\x1b[13;2u\x1b[13;5u\x1b[13;3u\x1b[13;1:3u\x1b[9u\x1b[9;2u\x1b[9;5u\x1b[127u\x1b[127;5u"
       "\x1b[27u\x1b[27;1:3u",
       {{Down, 13, 28, '\r', 0},
        {Down, 13, 28, '\r', Shift},
        {Down, 13, 28, '\n', Ctrl},
        {Down, 13, 28, '\r', Alt},
        {Up, 13, 28, '\r', 0},
        {Down, 9, 15, '\t', 0},
        {Down, 9, 15, '\t', Shift},
        {Down, 9, 15, 0, Ctrl},
        {Down, 8, 14, 8, 0},
        {Down, 8, 14, 0x7F, Ctrl},
        {Down, 27, 1, 0x1B, 0},
        {Up, 27, 1, 0x1B, 0}}},
      {"xterm's modifyOtherKeys", "\x1b[27;5;13~\x1b[27;2;13~\x1b[27;5;9~\x1b[27;6;97~",
       {{Down, 13, 28, '\n', Ctrl},
        {Down, 13, 28, '\r', Shift},
        {Down, 9, 15, 0, Ctrl},
        {Down, 65, 30, 1, Ctrl | Shift}}},
      {"sequences that name no key give nothing", "\x1b[u\x1b[;5u\x1b[27;5~", {}},
  };
  // A new table function needs an entry in KittyTables in fuzz_seeds.cpp as well, or its rows make
  // no seeds.
  return cases;
}

}  // namespace terminal::kitty_cases
