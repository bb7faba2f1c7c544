// The windows backends under wine's console: what the screen buffer and the
// input queue deliver through our records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wine_test.h"

namespace winetest {
namespace {

TEST(WindowsBackend, ScreenBufferAndKeyEventsArriveInOurRecords) {
  SKIP_UNLESS_WINE_AVAILABLE();
  WinePane pane("key_events.exe");
  ASSERT_TRUE(pane.WaitForText("window ")) << pane.Text();
  EXPECT_EQ(pane.Row(0), "window 0,0-79,24 cursor 0,0 attr 7");

  struct Case {
    const char* bytes;  // as the terminal sends the key
    const char* event;
  };
  // Wine gives the cursor keys no ENHANCED_KEY flag, unlike Windows.
  const Case cases[] = {
      {"a", "key vk 65 sc 30 ch 97 state 0000"},
      {"A", "key vk 65 sc 30 ch 65 state 0010"},
      {"\x1b[D", "key vk 37 sc 75 ch 0 state 0000"},
      {"\x1b[H", "key vk 36 sc 71 ch 0 state 0000"},
      {"\x1bOP", "key vk 112 sc 59 ch 0 state 0000"},
      {"\x01", "key vk 65 sc 30 ch 1 state 0008"},
      {"\x7f", "key vk 8 sc 14 ch 8 state 0000"},
  };
  for (const Case& c : cases) {
    pane.SendBytes(c.bytes);
    ASSERT_TRUE(pane.WaitForText(c.event)) << "after " << c.bytes << ":\n" << pane.Text();
  }
  // The events in their order; the presses of Shift and Ctrl (virtual keys
  // 16 and 17) that come before a key with a modifier left out.
  std::vector<std::string> events;
  for (const std::string& row : pane.Screen()) {
    if (row.rfind("key ", 0) == 0 && row.rfind("key vk 16 ", 0) != 0 &&
        row.rfind("key vk 17 ", 0) != 0) {
      events.push_back(row);
    }
  }
  std::vector<std::string> expected;
  for (const Case& c : cases) expected.push_back(c.event);
  EXPECT_EQ(events, expected);
  pane.SendBytes("\r");
  EXPECT_EQ(pane.WaitForExit(), 3) << pane.Text();
}

}  // namespace
}  // namespace winetest
