// The keyboard: console input events to key codes, the two-byte convention
// for extended keys, Alt + numeric keypad codes, and the events that are
// dropped.
#include "crt_fixture.h"

#include <string>
#include <vector>

namespace crttest {
namespace {

using platform::ENHANCED_KEY;
using platform::LEFT_ALT_PRESSED;
using platform::LEFT_CTRL_PRESSED;
using platform::RIGHT_ALT_PRESSED;
using platform::SHIFT_PRESSED;

// Feeds synthetic console events into an in-memory keyboard and checks what KeyPressed and ReadKey
// make of them. The helpers queue events, Drain then runs the two calls until nothing is ready,
// and the tests compare the resulting integers: one for an ordinary key, 0 and then a code for an
// extended one. Alt codes build up across several events, so a test must queue Alt down, the
// digits and Alt up in that order. Decoding state lives in the globals SpecialKey, ScanCode,
// DoingNumChars and DoingNumCode, some of which are checked directly.
class KeyboardTest : public CrtTest {
 protected:
  // Every key that is ready now, without waiting.
  std::vector<int> Drain() {
    // The cast to uint8_t keeps results in 0 to 255. Without it, a character such as 0xE9 could
    // come back negative where char is signed and miss its expected value.
    std::vector<int> keys;
    while (KeyPressed()) keys.push_back(static_cast<uint8_t>(ReadKey()));
    return keys;
  }

  // ASSERT_TRUE needs a function returning void, and its failure leaves only this helper, not the
  // calling test.
  void AltDown(uint32_t alt = LEFT_ALT_PRESSED) {
    ASSERT_TRUE(keyboard->KeyDown(18, 56, 0, alt));
  }
  // The state is 0 because Alt no longer counts as held in its own release event.
  void AltUp() { ASSERT_TRUE(keyboard->KeyUp(18, 56, 0, 0)); }
  // A keypad digit pressed and released with Alt held (Num Lock off, so the
  // console reports no character).
  void KeypadDigit(int digit, uint32_t alt = LEFT_ALT_PRESSED) {
    // Indexed by the digit, which must be 0 to 9. The keypad rows run 7-8-9, 4-5-6, 1-2-3 in scan
    // order, so 7 is 71 and 1 is 79; 74 and 78 between them belong to minus and plus.
    static constexpr uint16_t Scans[10] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};
    Press(static_cast<uint16_t>(96 + digit), Scans[digit], 0, alt);
  }
};

// One key event and the values expected from it. The character is what the console reports, 0 if
// none, and it can decide the result as much as the scan code does.
struct KeyCase {
  const char* name;
  uint16_t virtualKey;
  uint16_t scanCode;
  char character;
  uint32_t state;
  std::vector<int> delivered;
};

class KeyTableTest : public KeyboardTest, public ::testing::WithParamInterface<KeyCase> {};

// Each key as a press followed by its release; the release is dropped.
TEST_P(KeyTableTest, DeliversTheCodes) {
  const KeyCase& c = GetParam();
  Press(c.virtualKey, c.scanCode, c.character, c.state);
  EXPECT_EQ(Drain(), c.delivered);
  // Drain's last KeyPressed call meets only the release, removes it and returns false, so the
  // queue must end empty.
  EXPECT_EQ(keyboard->Queued(), 0);
}

// Neighbouring rows differ in one input to show which one decides. Left Alt turns 'a' into 0 and
// 30, while right Alt with left Ctrl still delivers its character, 64. Ctrl + Enter gives the
// reported 10, but left Alt + Enter becomes 0 and 166.
INSTANTIATE_TEST_SUITE_P(
    Keyboard, KeyTableTest,
    ::testing::Values(
        KeyCase{"Letter", 65, 30, 'a', 0, {97}},
        KeyCase{"Enter", 13, 28, 13, 0, {13}},
        KeyCase{"KeypadEnter", 13, 28, 13, ENHANCED_KEY, {13}},
        KeyCase{"ShiftEnter", 13, 28, 13, SHIFT_PRESSED, {13}},
        KeyCase{"CtrlEnter", 13, 28, 10, LEFT_CTRL_PRESSED, {10}},
        KeyCase{"LeftAltEnter", 13, 28, 13, LEFT_ALT_PRESSED, {0, 166}},
        KeyCase{"Tab", 9, 15, 9, 0, {9}},
        KeyCase{"ShiftTab", 9, 15, 9, SHIFT_PRESSED, {0, 15}},
        KeyCase{"CtrlTabWithoutCharacter", 9, 15, 0, LEFT_CTRL_PRESSED, {0, 148}},
        KeyCase{"F1", 112, 59, 0, 0, {0, 59}},
        KeyCase{"ShiftF1", 112, 59, 0, SHIFT_PRESSED, {0, 84}},
        KeyCase{"CtrlF1", 112, 59, 0, LEFT_CTRL_PRESSED, {0, 94}},
        KeyCase{"AltF1", 112, 59, 0, LEFT_ALT_PRESSED, {0, 104}},
        KeyCase{"F11", 122, 87, 0, 0, {0, 133}},
        KeyCase{"F12", 123, 88, 0, 0, {0, 134}},
        KeyCase{"ShiftF12", 123, 88, 0, SHIFT_PRESSED, {0, 136}},
        KeyCase{"CtrlF11", 122, 87, 0, LEFT_CTRL_PRESSED, {0, 137}},
        KeyCase{"AltF12", 123, 88, 0, LEFT_ALT_PRESSED, {0, 140}},
        KeyCase{"Up", 38, 72, 0, ENHANCED_KEY, {0, 72}},
        KeyCase{"CtrlLeft", 37, 75, 0, ENHANCED_KEY | LEFT_CTRL_PRESSED, {0, 115}},
        KeyCase{"KeypadSlash", 111, 53, 47, ENHANCED_KEY, {0, 53}},
        KeyCase{"CtrlKeypadSlash", 111, 53, 47, ENHANCED_KEY | LEFT_CTRL_PRESSED, {0, 149}},
        KeyCase{"LeftAltSlash", 191, 53, 47, LEFT_ALT_PRESSED, {0, 164}},
        KeyCase{"LeftAltA", 65, 30, 'a', LEFT_ALT_PRESSED, {0, 30}},
        KeyCase{"LeftAltTopRow1", 49, 2, '1', LEFT_ALT_PRESSED, {0, 120}},
        KeyCase{"LeftAltEquals", 187, 13, '=', LEFT_ALT_PRESSED, {0, 131}},
        KeyCase{"AltDelete", 46, 83, 0, ENHANCED_KEY | LEFT_ALT_PRESSED, {0, 163}},
        KeyCase{"LeftAltKeypadMinus", 109, 74, '-', LEFT_ALT_PRESSED, {0, 74}},
        KeyCase{"CtrlKeypadPlusWithoutCharacter", 107, 78, 0, LEFT_CTRL_PRESSED, {0, 78}},
        KeyCase{"CtrlKeypadAsterisk", 106, 55, 0, LEFT_CTRL_PRESSED, {0, 150}},
        KeyCase{"CtrlHome", 36, 71, 0, ENHANCED_KEY | LEFT_CTRL_PRESSED, {0, 119}},
        KeyCase{"CtrlPageDown", 34, 81, 0, ENHANCED_KEY | LEFT_CTRL_PRESSED, {0, 118}},
        KeyCase{"AltGrCharacter", 81, 16, 64, RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED, {64}},
        KeyCase{"Backspace", 8, 14, 8, 0, {8}},
        KeyCase{"Escape", 27, 1, 27, 0, {27}},
        KeyCase{"CtrlZ", 90, 44, 26, LEFT_CTRL_PRESSED, {26}},
        KeyCase{"HighCharacter", 0, 0, static_cast<char>(0xE9), 0, {0xE9}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RemapCase {
  uint8_t scanCode;
  uint8_t state;
  int code;
  bool extended;  // SpecialKey afterwards, having been true before
};

// State bits 0x01 and 0x02 are the Alt keys, 0x04 and 0x08 the Ctrl keys, 0x10 is Shift. Scan 68
// shows the priority: 0x1F has them all and gives the Alt code 113, 0x1C drops Alt and gives the
// Ctrl code 103, 0x10 gives 93, and 0 leaves 68.
TEST(RemapScanCodeTest, SelectsOneColumnAltFirstThenCtrlThenShift) {
  const RemapCase cases[] = {
      {13, 0x01, 131, true},  {68, 0x03, 113, true},  {68, 0x0C, 103, true},
      {68, 0x04, 103, true},  {68, 0x10, 93, true},   {68, 0x00, 68, true},
      {68, 0x1F, 113, true},  {68, 0x1C, 103, true},  {71, 0x02, 151, true},
      {74, 0x02, 74, true},   {76, 0x02, 76, true},   {82, 0x01, 162, true},
      {76, 0x08, 143, true},  {83, 0x08, 147, true},  {30, 0x08, 30, true},
      {15, 0x10, 15, true},   {28, 0x02, 166, true},  {28, 0x08, 10, false},
      {28, 0x10, 13, false},  {28, 0x00, 13, false},  {55, 0x10, 55, true},
      {0, 0x00, 0, true},
  };
  for (const RemapCase& c : cases) {
    // Set anew for each case, since Enter without Alt clears it and would otherwise spoil the
    // cases that expect it to stay true.
    SpecialKey = true;
    EXPECT_EQ(RemapScanCode(c.scanCode, c.state, 0), c.code)
        << "scan " << int{c.scanCode} << " state " << int{c.state};
    EXPECT_EQ(SpecialKey, c.extended) << "scan " << int{c.scanCode} << " state " << int{c.state};
  }
  // A plain TEST runs no fixture, so the global is put back by hand.
  SpecialKey = false;
}

TEST_F(KeyboardTest, ExtendedKeyLeavesItsCodePendingForTheNextCall) {
  Press(112, 59, 0);  // F1
  Type("x");
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ScanCode, 59);
  // The pending code satisfies the next call without reading an event.
  const int queued = keyboard->Queued();
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(keyboard->Queued(), queued);
  EXPECT_EQ(ReadKey(), 59);
  EXPECT_EQ(ReadKey(), 'x');
  EXPECT_EQ(keyboard->Waits(), 0);
}

// The first call takes a's press off the queue and holds it; the second must report that held key
// rather than fetch b and lose a.
TEST_F(KeyboardTest, KeyPressedTwiceDeliversTheKeyOnce) {
  Type("ab");
  EXPECT_TRUE(KeyPressed());
  const int queued = keyboard->Queued();
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(keyboard->Queued(), queued);
  EXPECT_EQ(Drain(), (std::vector<int>{'a', 'b'}));
}

TEST_F(KeyboardTest, LoneModifiersReleasesAndOtherEventsAreDropped) {
  // Shift, Ctrl, Alt, Caps Lock, Num Lock and Scroll Lock. They are told apart by virtual key: the
  // same zero scan code and character with virtual key 0 is delivered as a key.
  for (uint16_t vk : {16, 17, 18, 20, 144, 145}) Press(vk, 0, 0, 0);
  ASSERT_TRUE(keyboard->PushOther(platform::MOUSE_EVENT));
  ASSERT_TRUE(keyboard->PushOther(platform::FOCUS_EVENT));
  ASSERT_TRUE(keyboard->PushOther(platform::WINDOW_BUFFER_SIZE_EVENT));
  ASSERT_TRUE(keyboard->KeyUp(65, 30, 'a'));
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(keyboard->Queued(), 0);  // all of them removed from the queue

  // A key behind such events is found, and the events after it stay queued.
  Press(16, 42, 0, SHIFT_PRESSED);
  Type("Qr");
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(keyboard->Queued(), 3);  // Q's release, r's press and release
  EXPECT_EQ(Drain(), (std::vector<int>{'Q', 'r'}));
}

TEST_F(KeyboardTest, RepeatCountIsNotRead) {
  platform::INPUT_RECORD record = {};
  record.EventType = platform::KEY_EVENT;
  // A key-down with a repeat count of 3 in the second field; one 'a' must come out, not three.
  record.KeyEvent = {1, 3, 65, 30, 'a', 0};
  ASSERT_TRUE(keyboard->Push(record));
  EXPECT_EQ(Drain(), (std::vector<int>{'a'}));
}

// A pending code is recognised by being nonzero. With code 0 nothing stays pending after the
// leading 0, so the next ReadKey has to wait for a fresh event.
TEST_F(KeyboardTest, ExtendedKeyWithCodeZeroDeliversZeroThenWaitsForANewKey) {
  Press(0, 0, 0);
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_FALSE(KeyPressed());
  keyboard->SetIdleHook([](platform::MemoryKeyboard& k, void*) { k.Type("z"); }, nullptr);
  EXPECT_EQ(ReadKey(), 'z');
  EXPECT_EQ(keyboard->Waits(), 1);
}

TEST_F(KeyboardTest, ReadKeyAsksBeforeItSleepsAndPollsUntilAKeyComes) {
  Type("k");
  EXPECT_EQ(ReadKey(), 'k');
  EXPECT_EQ(keyboard->Waits(), 0);

  int idle = 0;
  keyboard->SetIdleHook(
      [](platform::MemoryKeyboard& k, void* context) {
        // The third wait supplies the key, so ReadKey must keep polling through two waits that
        // bring nothing.
        if (++*static_cast<int*>(context) == 3) k.Type("w");
      },
      &idle);
  EXPECT_EQ(ReadKey(), 'w');
  EXPECT_EQ(keyboard->Waits(), 3);
}

// Alt + numeric keypad codes.  Each case: the digits typed with Alt held,
// then Alt released.
struct NumericCase {
  const char* name;
  std::vector<int> digits;
  std::vector<int> delivered;
};

class NumericEntryTest : public KeyboardTest, public ::testing::WithParamInterface<NumericCase> {};

TEST_P(NumericEntryTest, ReleasingAltDeliversTheCodeModulo256) {
  const NumericCase& c = GetParam();
  AltDown();
  for (int d : c.digits) KeypadDigit(d);
  EXPECT_FALSE(KeyPressed()) << "digits deliver nothing while Alt is held";
  AltUp();
  EXPECT_EQ(Drain(), c.delivered);
  // A code that comes to 0 delivers nothing and leaves the flag set; a delivered code clears it.
  // The accumulated code returns to 0 either way.
  EXPECT_EQ(DoingNumChars, c.delivered.empty());
  EXPECT_EQ(DoingNumCode, 0);
}

// 300 - 256 gives 44, 256 wraps to 0 and so delivers nothing, and 100065 - 390 * 256 gives 225.
INSTANTIATE_TEST_SUITE_P(
    Keyboard, NumericEntryTest,
    ::testing::Values(NumericCase{"SixFive", {6, 5}, {65}},
                      NumericCase{"ThreeZeroZero", {3, 0, 0}, {44}},
                      NumericCase{"TwoFiveSixIsZero", {2, 5, 6}, {}},
                      NumericCase{"ZeroAlone", {0}, {}},
                      NumericCase{"LeadingZeros", {0, 0, 9, 7}, {97}},
                      NumericCase{"Largest", {2, 5, 5}, {255}},
                      NumericCase{"LongNumber", {1, 0, 0, 0, 6, 5}, {225}}),
    [](const auto& info) { return std::string(info.param.name); });

// The first entry leaves DoingNumChars set but its code at 0, so 6 and 6 must still make 66 with
// nothing carried over.
TEST_F(KeyboardTest, CodeZeroEntryActsAsAFreshStartForTheNext) {
  AltDown();
  for (int d : {2, 5, 6}) KeypadDigit(d);
  AltUp();
  EXPECT_TRUE(Drain().empty());
  EXPECT_TRUE(DoingNumChars);
  AltDown();
  for (int d : {6, 6}) KeypadDigit(d);
  AltUp();
  EXPECT_EQ(Drain(), (std::vector<int>{66}));
}

TEST_F(KeyboardTest, CursorBlockKeysAndRightAltCountAsCodeDigits) {
  // Up shares keypad 8's position.
  AltDown();
  // The scan code 72 makes this digit 8 despite the different virtual key and the enhanced flag.
  // Without Alt the same key is the extended pair 0 and 72.
  Press(38, 72, 0, ENHANCED_KEY | LEFT_ALT_PRESSED);
  AltUp();
  EXPECT_EQ(Drain(), (std::vector<int>{8}));

  // Right Alt with left Ctrl (AltGr) and a keypad digit is a digit too.
  AltDown(RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED);
  KeypadDigit(4, RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED);
  KeypadDigit(8, RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED);
  AltUp();
  EXPECT_EQ(Drain(), (std::vector<int>{48}));
}

// Alt + A is delivered first, as 0 and 30, without resetting the code being built: 6 * 10 + 7 = 67
// follows when Alt is released.
TEST_F(KeyboardTest, DigitsAroundAnotherAltKeyAddUpToOneCode) {
  AltDown();
  KeypadDigit(6);
  Press(65, 30, 'a', LEFT_ALT_PRESSED);  // Alt + A is a key of its own
  KeypadDigit(7);
  AltUp();
  EXPECT_EQ(Drain(), (std::vector<int>{0, 30, 67}));
}

TEST_F(KeyboardTest, ReleasingAltWithoutDigitsDeliversNothing) {
  AltDown();
  AltUp();
  EXPECT_FALSE(KeyPressed());
  // No digit was seen, so the flag stays false, unlike after an entry whose code is 0.
  EXPECT_FALSE(DoingNumChars);
}

}  // namespace
}  // namespace crttest
