// What ReadKey delivers for the key sequences of a terminal with the kitty
// keyboard protocol: the decoder's events (presses, releases, modifier keys)
// go into the console input queue as they would from the terminal, and the
// keyboard layer's own rules make the key codes, Alt with keypad digits
// included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/key_decoder.h"
#include "crt_fixture.h"

namespace {

// Builds one key report of the kitty protocol, leaving out fields that hold their default of 1:
// Kitty(97) is ESC [ 97 u, and Kitty(97, 1, 3) is ESC [ 97 ; 1 : 3 u. The event is a subfield of
// the modifiers, so any event other than 1 forces the modifiers to be written too. Event 3 is a
// release.
std::string Kitty(int code, int mods = 1, int event = 1) {
  std::string s = "\x1b[" + std::to_string(code);
  if (mods != 1 || event != 1) s += ";" + std::to_string(mods);
  if (event != 1) s += ":" + std::to_string(event);
  return s + "u";
}
std::string Tap(int code, int mods = 1) { return Kitty(code, mods) + Kitty(code, mods, 3); }

// The two Alt keys need separate codes because they act differently: with the letter a, left Alt
// delivers 0 and 30, right Alt the plain 97.
constexpr int LeftAlt = 57443, RightAlt = 57449, LeftCtrl = 57442, LeftShift = 57441;
// The keypad digits follow KeypadZero without a gap, which AltKeypad relies on.
constexpr int KeypadZero = 57399, KeypadSlash = 57410, KeypadMinus = 57412, KeypadPlus = 57413,
              KeypadEnter = 57414;
// Modifier fields as the protocol sends them, 1 plus the modifier's bit: Shift 1 + 1, Alt 1 + 2,
// Ctrl 1 + 4.
constexpr int Shift = 2, Alt = 3, Ctrl = 5;

// A modifier key held around the keys.
std::string With(int modifier, int mods, const std::string& keys) {
  // The press already reports its own modifier in mods; the release reports 1, nothing held any
  // more.
  return Kitty(modifier, mods) + keys + Kitty(modifier, 1, 3);
}
std::string AltKeypad(const std::string& digits, int alt = LeftAlt) {
  std::string keys;
  // Takes decimal digits only: '6' becomes 57399 + 6 = 57405.
  for (char d : digits) keys += Tap(KeypadZero + (d - '0'), Alt);
  return With(alt, Alt, keys);
}

struct Case {
  const char* what;
  std::string bytes;
  // An extended key takes two entries, 0 and then its code.
  std::vector<int> delivered;
};

class KittyReadKey : public crttest::CrtTest {
 protected:
  // Queues the events of the whole byte string before reading any code, so modifier state has to
  // come from the records themselves.
  std::vector<int> Deliver(const std::string& bytes) {
    terminal::KeyDecoder decoder;
    decoder.Feed(bytes.data(), bytes.size(), 1000);
    platform::KEY_EVENT_RECORD key;
    while (decoder.Pop(&key)) {
      platform::INPUT_RECORD record{};
      record.EventType = platform::KEY_EVENT;
      record.KeyEvent = key;
      // A record the queue refuses is reported here, not just as a missing code later.
      EXPECT_TRUE(keyboard->Push(record));
    }
    // ReadKey is called only while KeyPressed reports a key, so input that yields nothing ends as
    // an empty list. The cast keeps codes above 127, such as 166, from turning negative as signed
    // characters.
    std::vector<int> codes;
    while (KeyPressed()) codes.push_back(static_cast<uint8_t>(ReadKey()));
    return codes;
  }
};

TEST_F(KittyReadKey, KeysDeliverTheirCodes) {
  const std::vector<Case> cases = {
      {"a", Tap('a'), {97}},
      {"Enter, keypad Enter, Shift + Enter", Tap(13) + Tap(KeypadEnter) + With(LeftShift, Shift, Tap(13, Shift)),
       {13, 13, 13}},
      {"Ctrl + Enter, Ctrl + keypad Enter", With(LeftCtrl, Ctrl, Tap(13, Ctrl) + Tap(KeypadEnter, Ctrl)), {10, 10}},
      {"left Alt + Enter", With(LeftAlt, Alt, Tap(13, Alt)), {0, 166}},
      {"Tab, Shift + Tab, Ctrl + Tab", Tap(9) + Tap(9, Shift) + Tap(9, Ctrl), {9, 0, 15, 0, 148}},
      {"xterm's modifyOtherKeys and tmux's extended keys: Ctrl + Enter, Shift + Enter, Ctrl + Tab",
       "\x1b[27;5;13~\x1b[27;2;13~\x1b[27;5;9~\x1b[13;5u\x1b[13;2u\x1b[9;5u", {10, 13, 0, 148, 10, 13, 0, 148}},
      {"F1 plain, with Shift, Ctrl, Alt", "\x1b[P\x1b[1;2P\x1b[1;5P\x1b[1;3P", {0, 59, 0, 84, 0, 94, 0, 104}},
      {"F11, F12", "\x1b[23~\x1b[24~", {0, 133, 0, 134}},
      {"Up and Ctrl + Left on the cursor block", "\x1b[A\x1b[1;1:3A\x1b[1;5D", {0, 72, 0, 115}},
      {"keypad slash, Ctrl + keypad slash", Tap(KeypadSlash) + Tap(KeypadSlash, Ctrl), {0, 53, 0, 149}},
      {"left Alt + slash, A, top-row 1", With(LeftAlt, Alt, Tap('/', Alt) + Tap('a', Alt) + Tap('1', Alt)),
       {0, 164, 0, 30, 0, 120}},
      {"Alt + Delete", With(LeftAlt, Alt, "\x1b[3;3~\x1b[3;3:3~"), {0, 163}},
      {"left Alt + keypad minus", With(LeftAlt, Alt, Tap(KeypadMinus, Alt)), {0, 74}},
      {"Ctrl + keypad plus", Tap(KeypadPlus, Ctrl), {0, 78}},
      {"Backspace, Escape, Ctrl + Z", Tap(127) + Tap(27) + Tap('z', Ctrl), {8, 27, 26}},
      {"right Alt + a is the plain character", With(RightAlt, Alt, Tap('a', Alt)), {97}},
      {"modifier keys alone and releases give nothing",
       With(LeftShift, Shift, "") + With(LeftCtrl, Ctrl, "") + With(LeftAlt, Alt, "") + Kitty('x', 1, 3), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts afresh so that no key or modifier state carries over from the previous case.
    Start(crttest::ScreenShape{});
    EXPECT_EQ(Deliver(c.bytes), c.delivered);
  }
}

// The typed number is taken modulo 256: 300 gives 300 - 256 = 44, while 256 gives 0, which
// delivers no key at all.
TEST_F(KittyReadKey, AltWithKeypadDigitsEntersTheCode) {
  const std::vector<Case> cases = {
      {"6, 5", AltKeypad("65"), {65}},
      {"3, 0, 0", AltKeypad("300"), {44}},
      {"2, 5, 6 is 0: nothing", AltKeypad("256"), {}},
      {"with right Alt", AltKeypad("65", RightAlt), {65}},
      {"Up on the cursor block is the digit 8", With(LeftAlt, Alt, "\x1b[1;3A\x1b[1;3:3A"), {8}},
      {"the keypad without Num Lock: 6 and 5 as Right and Begin",
       With(LeftAlt, Alt, Tap(57418, Alt) + Tap(57427, Alt)), {65}},
      {"two entries in a row", AltKeypad("72") + AltKeypad("105"), {72, 105}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(crttest::ScreenShape{});
    EXPECT_EQ(Deliver(c.bytes), c.delivered);
  }
}

}  // namespace
