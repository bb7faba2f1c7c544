// The key decoder against the byte sequences that xterm, tmux, rxvt and the
// Linux console send, with the key events they must give.  Each case runs
// three ways: all bytes at once, one byte at a time with short gaps (a slow
// link), and settled by the clock afterwards.
#include "core/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace platform {
namespace {

// Short names for the control key state bits, so that the tables below stay readable; they are
// joined with | where a key has several. Enh tells keys with the same codes apart: keypad Enter is
// {13, 28, 13, Enh}, while the main Enter has the same three numbers and state 0.
constexpr uint32_t Shift = SHIFT_PRESSED;
constexpr uint32_t Ctrl = LEFT_CTRL_PRESSED;
constexpr uint32_t Alt = LEFT_ALT_PRESSED;
constexpr uint32_t Enh = ENHANCED_KEY;

// What the tests compare of a key event. Key-down and repeat count are left out because Drain
// checks them for every event. The defaulted comparison covers all four fields, so a right
// character with a wrong scan code or an extra state bit still fails.
struct Key {
  uint16_t vk;
  uint16_t scan;
  uint8_t ch;
  uint32_t state;
  bool operator==(const Key&) const = default;
};

// Lets GoogleTest print keys when a comparison fails. ch is cast to int because a uint8_t would be
// written as a raw character, unreadable for codes such as 27. The hex setting stays on the stream
// until changed, so without std::dec the next key of a vector would have its numbers in hex too.
std::ostream& operator<<(std::ostream& out, const Key& k) {
  return out << "{vk " << k.vk << ", scan " << k.scan << ", ch " << int(k.ch) << ", state 0x"
             << std::hex << k.state << std::dec << "}";
}

// Takes events until Pop has none left, so it also empties the queue: a second call returns only
// what was decoded since the first.
std::vector<Key> Drain(KeyDecoder& decoder) {
  std::vector<Key> keys;
  KEY_EVENT_RECORD e;
  while (decoder.Pop(&e)) {
    EXPECT_EQ(e.bKeyDown, 1);
    EXPECT_EQ(e.wRepeatCount, 1);
    // The cast gives the unsigned byte that the tables use, so e acute compares as 0xe9.
    keys.push_back(Key{e.wVirtualKeyCode, e.wVirtualScanCode, static_cast<uint8_t>(e.AsciiChar),
                       e.dwControlKeyState});
  }
  return keys;
}

// Feeds the whole string with one time stamp, then moves the clock by exactly the timeout. That
// step is what delivers input which could still have become longer, such as a lone ESC or ESC [
// with nothing after it.
std::vector<Key> DecodeAtOnce(const std::string& bytes, KeyDecoderOptions options = {}) {
  KeyDecoder decoder(options);
  decoder.Feed(bytes.data(), bytes.size(), 1000);
  decoder.Tick(1000 + KeyDecoder::EscapeTimeoutMs);
  EXPECT_FALSE(decoder.Holding(nullptr));
  return Drain(decoder);
}

// Feeds the bytes 20 ms apart with a clock tick after each, so a sequence settled too early shows
// up as extra keys. A sequence may last longer than the timeout in total: the seven bytes of
// Ctrl+F12, ESC [24;5~, span 120 ms, so a wait counted from the ESC alone would break that case.
std::vector<Key> DecodeSplit(const std::string& bytes, KeyDecoderOptions options = {}) {
  KeyDecoder decoder(options);
  uint32_t now = 5000;
  std::vector<Key> keys;
  for (char c : bytes) {
    decoder.Feed(static_cast<uint8_t>(c), now);
    now += 20;  // well inside the ESC timeout
    decoder.Tick(now);
    // Draining after each byte keeps the keys in the order of delivery.
    for (const Key& k : Drain(decoder)) keys.push_back(k);
  }
  uint32_t deadline = 0;
  if (decoder.Holding(&deadline)) {
    // Checks both sides of the deadline. A lone ESC is fed at 5000 and the loop leaves the clock
    // at 5020; with the deadline at 5050 it must still be held at 5049 and be settled at 5050.
    decoder.Tick(deadline - 1);
    EXPECT_TRUE(decoder.Holding(nullptr)) << "settled before its deadline";
    decoder.Tick(deadline);
  }
  EXPECT_FALSE(decoder.Holding(nullptr));
  for (const Key& k : Drain(decoder)) keys.push_back(k);
  return keys;
}

// One row of the table. The bytes are a std::string because they may contain a NUL, and an empty
// key list means that the input must be swallowed without any event.
struct Case {
  const char* what;
  std::string bytes;
  std::vector<Key> keys;
};

// Cursor and editing keys carry no character, hence ch 0, and have the enhanced bit set. Keypad 5
// without Num Lock also has ch 0 but lacks that bit.
const Key Up{38, 72, 0, Enh}, Down{40, 80, 0, Enh}, Right{39, 77, 0, Enh}, Left{37, 75, 0, Enh};
const Key Home{36, 71, 0, Enh}, End{35, 79, 0, Enh}, Insert{45, 82, 0, Enh}, Delete{46, 83, 0, Enh};
const Key PageUp{33, 73, 0, Enh}, PageDown{34, 81, 0, Enh};
const Key Enter{13, 28, 13, 0}, Escape{27, 1, 27, 0};
// Virtual key codes run on without a gap, from 112 for F1 to 123 for F12, but scan codes jump: F1
// to F10 are 59 to 68, then F11 is 87 and F12 is 88.
Key F(int n) { return Key{uint16_t(111 + n), uint16_t(n <= 10 ? 58 + n : 76 + n), 0, 0}; }
// Works on a copy and adds bits without clearing any, so With(Up, Ctrl) keeps Enh and the shared
// Up stays unchanged.
Key With(Key k, uint32_t state) {
  k.state |= state;
  return k;
}

// Built on the first call, from inside a running test, when the key constants above are already
// set. Literals such as "\x1b" "a" are split because a hex escape takes in every hex digit that
// follows it. Ctrl+Space needs std::string(1, '\0') because a plain literal would end at its NUL
// and give an empty string.
const std::vector<Case>& Cases() {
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
  // The table is static, so the reference stays valid after the return.
  return cases;
}

// The modifier number in a sequence is one more than the sum of Shift 1, Alt 2, Ctrl 4 and Meta 8.
// So 6 is 1 + 1 + 4, Ctrl+Shift, and 9 is 1 + 8, Meta alone, which gives a plain Up.
TEST(KeyDecoder, DecodesEveryFormAtOnceAndByteByByte) {
  for (const Case& c : Cases()) {
    // Both helpers make a new decoder for each call, so bytes left over from one case cannot
    // change the next.
    EXPECT_EQ(DecodeAtOnce(c.bytes), c.keys) << c.what;
    EXPECT_EQ(DecodeSplit(c.bytes), c.keys) << c.what << " (split)";
  }
}

TEST(KeyDecoder, LoneEscapeWaitsForTheTimeout) {
  KeyDecoder decoder;
  decoder.Feed(0x1b, 100);
  uint32_t deadline = 0;
  ASSERT_TRUE(decoder.Holding(&deadline));
  // The deadline counts from the time stamp passed to Feed: 100 + 50 = 150.
  EXPECT_EQ(deadline, 100 + KeyDecoder::EscapeTimeoutMs);
  // 149 and 150 are written out, which ties this test to a timeout of 50 ms; a change of
  // EscapeTimeoutMs must change them as well.
  decoder.Tick(149);
  EXPECT_EQ(decoder.Count(), 0);
  decoder.Tick(150);
  EXPECT_EQ(Drain(decoder), (std::vector<Key>{Escape}));
}

TEST(KeyDecoder, KeyLongAfterEscapeIsNoLongerAlt) {
  // The user pressed Escape, then a while later [ and A: no Up arrow.
  KeyDecoder decoder;
  decoder.Feed(0x1b, 0);
  // There is no Tick in between, so Feed itself must notice from its time stamp that the ESC held
  // since 0 is overdue at 200, and deliver it before it looks at the new bytes.
  decoder.Feed("[A", 2, 200);
  EXPECT_EQ(Drain(decoder), (std::vector<Key>{Escape, {219, 26, '[', 0}, {65, 30, 'A', Shift}}));
  EXPECT_FALSE(decoder.Holding(nullptr));
}

// ESC [1;2R has two readings: a cursor report for row 1, column 2, or Shift+F3. Only a preceding
// ExpectCursorReport selects the first.
TEST(KeyDecoder, TakesTheCursorReportOnlyWhileOneIsExpected) {
  KeyDecoder decoder;
  decoder.Feed("x", 1, 0);
  decoder.ExpectCursorReport();
  // The length is counted by hand: eight bytes of report and the y.
  decoder.Feed("\x1b[12;34Ry", 9, 1);
  int row = 0, col = 0;
  ASSERT_TRUE(decoder.TakeCursorReport(&row, &col));
  EXPECT_EQ(row, 12);
  EXPECT_EQ(col, 34);
  // Keys typed around the answer keep their order.
  EXPECT_EQ(Drain(decoder), (std::vector<Key>{{'X', 45, 'x', 0}, {'Y', 21, 'y', 0}}));
  // The earlier report used up the expectation and has been taken, so the same form is a key
  // again.
  decoder.Feed("\x1b[1;2R", 6, 2);
  EXPECT_FALSE(decoder.TakeCursorReport(&row, &col));
  EXPECT_EQ(Drain(decoder), (std::vector<Key>{With(F(3), Shift)}));
}

// These replies need no announcement, unlike the cursor report. They are kept apart from the key
// queue until taken.
TEST(KeyDecoder, KeepsTheDeviceAttributesAndKeyboardFlagsReplies) {
  KeyDecoder decoder;
  int flags = -1;
  EXPECT_FALSE(decoder.TakeDeviceAttributes());
  EXPECT_FALSE(decoder.TakeKeyboardFlags(&flags));
  // Two replies in one read, 5 + 7 bytes, must not overwrite each other.
  decoder.Feed("\x1b[?5u\x1b[?1;2c", 12, 0);
  ASSERT_TRUE(decoder.TakeKeyboardFlags(&flags));
  EXPECT_EQ(flags, 5);
  EXPECT_TRUE(decoder.TakeDeviceAttributes());
  // Taking a reply clears it, so a second call reports none.
  EXPECT_FALSE(decoder.TakeDeviceAttributes());
  EXPECT_EQ(decoder.Count(), 0);
}

TEST(KeyDecoder, RedirectedLineEndsAreOneEnterEach) {
  // With these options BS is the plain Backspace and DEL the one with Ctrl, the reverse of the
  // default, and LF gives Enter instead of Ctrl+J.
  KeyDecoderOptions stream{0x08, true};
  // After d come CR, CR LF and LF, which makes three Enters: a CR is joined only with an LF
  // directly behind it.
  const std::vector<Key> keys =
      DecodeAtOnce("a\r\nb\nc\rd\r\r\n\n\b\x7f", stream);
  const Key a{65, 30, 'a', 0}, b{66, 48, 'b', 0}, c{67, 46, 'c', 0}, d{68, 32, 'd', 0};
  EXPECT_EQ(keys, (std::vector<Key>{a, Enter, b, Enter, c, Enter, d, Enter, Enter, Enter,
                                    {8, 14, 8, 0}, {8, 14, 0x7f, Ctrl}}));
  // A CR at the end of one read and the LF at the start of the next are
  // still one Enter.
  KeyDecoder split(stream);
  split.Feed('\r', 0);
  // The gap of 500 ms is ten times the ESC timeout, so joining CR and LF must not depend on the
  // clock.
  split.Feed('\n', 500);
  EXPECT_EQ(Drain(split), (std::vector<Key>{Enter}));
}

TEST(KeyDecoder, FinishSettlesWhatIsHeld) {
  KeyDecoder decoder;
  decoder.Feed("\x1b", 1, 0);
  // Settles the held ESC without any Tick, for input that has ended.
  decoder.Finish();
  EXPECT_FALSE(decoder.Holding(nullptr));
  EXPECT_EQ(Drain(decoder), (std::vector<Key>{Escape}));
}

// Checks no particular keys, only that each event is a key-down and that nothing stays held at the
// end. The fixed seed repeats the same bytes on each run with the same C library.
TEST(KeyDecoder, SurvivesRandomBytes) {
  KeyDecoder decoder;
  std::srand(7);
  uint32_t now = 0;
  for (int i = 0; i < 200000; ++i) {
    // Mostly sequence material, so that long and broken sequences occur.
    static const char alphabet[] = "\x1b[O;0123456789~ABCDPQRSu?c$^@\r\n\x7f\xc3\xe2\xa9\x82";
    // One byte in four is arbitrary, the others come from the alphabet. The - 1 leaves out the
    // literal's closing NUL.
    uint8_t byte = (std::rand() % 4 == 0) ? static_cast<uint8_t>(std::rand())
                                          : static_cast<uint8_t>(alphabet[std::rand() % (sizeof alphabet - 1)]);
    // Gaps of 0 to 29 ms stay below the timeout, so sequences can grow long.
    now += static_cast<uint32_t>(std::rand() % 30);
    decoder.Feed(byte, now);
    KEY_EVENT_RECORD e;
    while (decoder.Pop(&e)) {
      ASSERT_EQ(e.bKeyDown, 1);
    }
  }
  decoder.Tick(now + 1000);
  EXPECT_FALSE(decoder.Holding(nullptr));
}

}  // namespace
}  // namespace platform
