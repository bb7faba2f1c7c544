// A console driver started on the memory console: a screen of the given
// size with its window, and a keyboard the test fills.  Rows and columns in
// the helpers are 0-based cells of the screen buffer.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "console/crt.h"
#include "memory_console.h"

namespace crttest {

struct ScreenShape {
  int columns = 80;
  int rows = 25;
  platform::SMALL_RECT window = {0, 0, 79, 24};
  uint16_t attribute = 7;
  platform::COORD cursor = {0, 0};
};

class CrtTest : public ::testing::Test {
 public:
  void SetUp() override { Start(ScreenShape{}); }

  // Replaces the console with a fresh one of this shape and runs the
  // driver's initialisation on it.
  void Start(const ScreenShape& shape);

  // The bytes as one write statement: into Output's buffer, then the flush.
  void Write(std::string_view bytes);
  // One line edit; the buffer's content as CrtRead hands it back.
  std::string ReadLine();

  // Row y of the screen buffer, trailing blanks removed.
  std::string Row(int y) const;
  platform::COORD Cursor() const { return screen->Cursor(); }

  // Keys.
  void Type(const char* text) { ASSERT_TRUE(keyboard->Type(text)); }
  void Press(uint16_t virtualKey, uint16_t scanCode, char character, uint32_t state = 0) {
    ASSERT_TRUE(keyboard->Press(virtualKey, scanCode, character, state));
  }
  // Keys of the separate cursor block and the keypad, as the console reports them.
  void Extended(uint16_t virtualKey, uint16_t scanCode, uint32_t state = 0) {
    Press(virtualKey, scanCode, 0, state | platform::ENHANCED_KEY);
  }
  void Left() { Extended(37, 75); }
  void Right() { Extended(39, 77); }
  void Home() { Extended(36, 71); }
  void End() { Extended(35, 79); }

  std::unique_ptr<platform::MemoryScreen> screen;
  std::unique_ptr<platform::MemoryKeyboard> keyboard;
};

}  // namespace crttest
