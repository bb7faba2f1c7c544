// xterm and kitty are given back as the program found them, after Ctrl+C and
// after a run-time error: the same terminal settings, keys that send the
// bytes they sent before the program (no keyboard protocol, keypad mode or
// Alt mode left behind), and text that wraps at the right edge again.
#include <gmock/gmock.h>

#include "emulator_fixture.h"

namespace x11test {
namespace {

// Keys whose bytes show the terminal's keyboard modes: Escape and Alt+a
// (the keyboard protocol, Alt sending ESC), the cursor keys and the keypad
// with NumLock off (cursor and keypad application modes), a function key.
const char* const KeysThatShowModes[] = {"Escape", "alt+a", "Up", "ctrl+Left", "KP_End",
                                         "KP_Begin", "F1", "Delete", "shift+Tab", "BackSpace"};

struct WayOut {
  const char* what;
  void (*leave)(TerminalWindow&);
  int status;  // as the shell reports it
};

const WayOut WaysOut[] = {
    {"Ctrl+C", [](TerminalWindow& w) { w.Type("12"); w.Press("ctrl+c"); }, 128 + 2},
    {"run-time error", [](TerminalWindow& w) { w.Type("x"); w.Press("Return"); }, 106},
};

// The bytes that the key listing of tests/x11/in_terminal shows after the
// label, up to its end mark, across the rows it wraps onto.
std::string KeyBytes(TerminalWindow& window, const std::string& label) {
  std::string bytes;
  window.WaitFor([&](const std::vector<std::string>& rows) {
    for (size_t i = 0; i < rows.size(); ++i) {
      const size_t at = rows[i].find(label);
      if (at == std::string::npos) continue;
      std::string listing = rows[i].substr(at + label.size());
      for (size_t next = i + 1; next < rows.size() && listing.find(" end") == std::string::npos; ++next) {
        listing += rows[next];
      }
      const size_t end = listing.find(" end");
      if (end == std::string::npos) continue;
      // The blank where a row wrapped is lost to the trimming of rows: the
      // bytes are read as their digits, then spaced again.
      std::string digits = listing.substr(0, end);
      std::erase(digits, ' ');
      bytes.clear();
      for (size_t d = 0; d < digits.size(); d += 2) bytes += (d == 0 ? "" : " ") + digits.substr(d, 2);
    }
    return !bytes.empty();
  });
  return bytes;
}

void TypeKeysThatShowModes(TerminalWindow& window) {
  for (const char* key : KeysThatShowModes) window.Press(key);
  window.Press("q");
}

class GivenBack : public InEmulator {};

TEST_P(GivenBack, AfterEveryWayOut) {
  for (const WayOut& way : WaysOut) {
    SCOPED_TRACE(way.what);
    WindowOptions options;
    options.keysBefore = true;
    TerminalWindow window(GetParam(), BinPath("perimeter"), options);
    ASSERT_TRUE(window.Started()) << window.Error();
    ASSERT_TRUE(window.WaitForText("before:")) << window.Text();
    TypeKeysThatShowModes(window);
    const std::string before = KeyBytes(window, "before:");
    ASSERT_FALSE(before.empty()) << window.Text();
    ASSERT_TRUE(window.WaitForText("Enter width =")) << window.Text();

    way.leave(window);
    ASSERT_EQ(window.WaitForExit(), way.status) << window.Text();
    EXPECT_EQ(window.SettingsAfter(), window.SettingsBefore());
    ASSERT_TRUE(window.WaitForText("after:")) << window.Text();
    TypeKeysThatShowModes(window);
    EXPECT_EQ(KeyBytes(window, "after:"), before) << window.Text();

    // The line of 100 letters that follows wraps after the 80th.
    const std::string full(static_cast<size_t>(window.Columns()), 'w');
    const std::string rest(static_cast<size_t>(100 - window.Columns()), 'w');
    EXPECT_TRUE(window.WaitFor([&](const std::vector<std::string>& rows) {
      for (size_t i = 0; i + 1 < rows.size(); ++i) {
        if (rows[i] == full && rows[i + 1] == rest) return true;
      }
      return false;
    })) << window.Text();
  }
}

INSTANTIATE_IN_EMULATORS(GivenBack);

}  // namespace
}  // namespace x11test
