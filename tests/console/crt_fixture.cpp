/*
 * Puts the console driver on an in-memory screen and keyboard and drives it through the hooks held
 * in Output and Input; Start has to run first, as the other helpers use what it sets up.
 */
#include "crt_fixture.h"

#include <cstring>

namespace crttest {

void CrtTest::Start(const ScreenShape& shape) {
  screen = std::make_unique<platform::MemoryScreen>(shape.columns, shape.rows, shape.window,
                                                    shape.attribute, shape.cursor);
  keyboard = std::make_unique<platform::MemoryKeyboard>();
  // Has to precede InitCrtModule, which reads the window and colours from the installed console.
  platform::InstallMemoryConsole(*screen, *keyboard);
  // The keyboard's pending key is cleared only when the program is loaded.
  ScanCode = 0;
  SpecialKey = false;
  CheckEOF = false;
  InitCrtModule();
  screen->ClearLog();
}

void CrtTest::Write(std::string_view bytes) {
  ASSERT_LE(bytes.size(), sizeof Output.Buffer);
  std::memcpy(Output.Buffer, bytes.data(), bytes.size());
  Output.BufPos = static_cast<int32_t>(bytes.size());
  Output.FlushFunc(Output);
  EXPECT_EQ(Output.BufPos, 0);
}

std::string CrtTest::ReadLine() {
  Input.InOutFunc(Input);
  EXPECT_EQ(Input.BufPos, 0);
  return std::string(Input.Buffer, static_cast<size_t>(Input.BufEnd));
}

std::string CrtTest::Row(int y) const {
  char text[platform::MemoryScreen::MaxColumns + 1];
  screen->RowText(y, 0, screen->Columns(), text);
  std::string row(text);
  // On an all-blank row the search gives npos, and npos + 1 wraps to 0, so everything is erased.
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

}  // namespace crttest
