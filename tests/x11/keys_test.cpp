// The codes a program reads for real keys in xterm and in kitty: the key
// probe shows what ReadKey delivers for each key, an extended key with its
// second code; and in kitty, whose keyboard protocol reports the release of
// Alt, Alt held while typing a code on the keypad enters that character.
#include <gmock/gmock.h>

#include "emulator_fixture.h"

namespace x11test {
namespace {

struct KeyCase {
  const char* key;    // the X key, as xdotool names it
  const char* codes;  // what ReadKey delivers, "" for no key at all
};

// The display starts with NumLock off.  The keypad's keys are named by their
// keysym without NumLock (KP_End is the keypad's 1 key): xdotool presses
// that key, and the server applies NumLock.
const KeyCase CommonKeys[] = {
    {"a", "97"},
    {"F1", "0 59"},
    {"Up", "0 72"},
    {"ctrl+Left", "0 115"},
    {"shift+Tab", "0 15"},
    {"alt+a", "0 30"},
    {"F11", "0 133"},
    {"F12", "0 134"},
    {"shift+F1", "0 84"},
    {"ctrl+F1", "0 94"},
    {"alt+F1", "0 104"},
    {"Insert", "0 82"},
    {"Delete", "0 83"},
    {"Home", "0 71"},
    {"End", "0 79"},
    {"Escape", "27"},
    {"BackSpace", "8"},
    {"Tab", "9"},
    {"Return", "13"},
    // The keypad with NumLock off: its cursor and editing keys.
    {"KP_Home", "0 71"},
    {"KP_Up", "0 72"},
    {"KP_Prior", "0 73"},
    {"KP_Left", "0 75"},
    {"KP_Begin", "0 76"},
    {"KP_Right", "0 77"},
    {"KP_End", "0 79"},
    {"KP_Down", "0 80"},
    {"KP_Next", "0 81"},
    {"KP_Insert", "0 82"},
    {"KP_Delete", "0 83"},
    {"KP_Divide", "0 53"},
    {"KP_Multiply", "42"},
    {"KP_Subtract", "45"},
    {"KP_Add", "43"},
    {"KP_Enter", "13"},
    // With NumLock on: its digits and point.
    {"Num_Lock", ""},
    {"KP_Home", "55"},
    {"KP_Up", "56"},
    {"KP_Prior", "57"},
    {"KP_Left", "52"},
    {"KP_Begin", "53"},
    {"KP_Right", "54"},
    {"KP_End", "49"},
    {"KP_Down", "50"},
    {"KP_Next", "51"},
    {"KP_Insert", "48"},
    {"KP_Delete", "46"},
    {"KP_Enter", "13"},
};

// Keypad slash with NumLock on: kitty tells it apart from the main
// keyboard's; xterm then sends a plain "/", as the main key does.
const KeyCase KeypadSlashWithNumLock[] = {{"KP_Divide", "47"}, {"KP_Divide", "0 53"}};

class KeyProbe : public InEmulator {};

TEST_P(KeyProbe, KeysAndTheirCodes) {
  TerminalWindow window(GetParam(), TestBinPath("key_probe"));
  ASSERT_TRUE(window.Started()) << window.Error();
  ASSERT_TRUE(window.WaitForText("ready")) << window.Text();
  std::vector<KeyCase> keys(std::begin(CommonKeys), std::end(CommonKeys));
  keys.push_back(KeypadSlashWithNumLock[GetParam() == Emulator::Xterm ? 0 : 1]);
  int count = 0;
  for (const KeyCase& key : keys) {
    window.Press(key.key);
    if (*key.codes == '\0') continue;
    // The key's own line, numbered, whatever scrolled away before it.
    const std::string label = std::to_string(++count) + ": ";
    std::string shown;
    window.WaitFor([&](const std::vector<std::string>& rows) {
      for (const std::string& row : rows) {
        if (row.rfind(label, 0) == 0) shown = row;
      }
      return !shown.empty();
    });
    EXPECT_EQ(shown, label + key.codes) << "key " << key.key << "\n"
                                        << window.Text() << "written to the terminal: " << window.OutputStart();
  }
}

INSTANTIATE_IN_EMULATORS(KeyProbe);

TEST(KittyAltKeypad, AltHeldWhileTypingACodeOnTheKeypadEntersTheCharacter) {
  std::string why;
  if (!Available(Emulator::Kitty, &why)) GTEST_SKIP() << why;
  TerminalWindow window(Emulator::Kitty, BinPath("perimeter"));
  ASSERT_TRUE(window.Started()) << window.Error();
  ASSERT_TRUE(window.WaitForText("Enter width =")) << window.Text();
  // Alt held, keypad 6, keypad 5, Alt released: A, once Alt is up; with
  // NumLock off (the keys' cursor functions) and on (their digits).
  const std::string expected[] = {"Enter width =  A", "Enter width =  AA"};
  for (const std::string& shown : expected) {
    window.Xdotool({"keydown", "Alt_L", "key", "KP_Right", "key", "KP_Begin"});
    window.Xdotool({"keyup", "Alt_L"});
    EXPECT_TRUE(window.WaitFor([&](const auto& rows) { return rows[0] == shown; }))
        << window.Text() << "written to the terminal: " << window.OutputStart();
    window.Press("Num_Lock");
  }
}

}  // namespace
}  // namespace x11test
