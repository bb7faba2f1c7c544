// The driver's start-up: the window and colours come from the console once,
// and Output and Input are bound to the driver's hooks.
#include "crt_fixture.h"

namespace crttest {
namespace {

using InitTest = CrtTest;

TEST_F(InitTest, ReadsWindowColoursAndCursorSizeFromTheConsole) {
  // A window that is only part of a larger buffer.
  Start({.columns = 100, .rows = 50, .window = {10, 5, 49, 19}, .attribute = 0x1E});
  EXPECT_EQ(WindMinX, 11u);
  EXPECT_EQ(WindMinY, 6u);
  EXPECT_EQ(WindMaxX, 50u);
  EXPECT_EQ(WindMaxY, 20u);
  EXPECT_EQ(WindMax, 19 * 256 + 49);
  EXPECT_EQ(TextAttr, 0x1E);
  EXPECT_EQ(LastMode, 3);
  EXPECT_EQ(SaveCursorSize, 25u);
  EXPECT_EQ(ConsoleInfo.dwSize.X, 100);
  EXPECT_EQ(DoingNumChars, false);
  EXPECT_EQ(DoingNumCode, 0);
}

TEST_F(InitTest, BindsOutputAndInputToTheDriver) {
  EXPECT_EQ(Output.Mode, ModeOutput);
  EXPECT_EQ(Output.InOutFunc, &CrtWrite);
  EXPECT_EQ(Output.FlushFunc, &CrtWrite);
  EXPECT_EQ(Output.CloseFunc, &CrtClose);
  EXPECT_EQ(Output.OpenFunc, &CrtOpen);
  EXPECT_EQ(Output.Handle, platform::GetStdHandle(platform::STD_OUTPUT_HANDLE));
  EXPECT_EQ(Output.Name[0], '\0');

  EXPECT_EQ(Input.Mode, ModeInput);
  EXPECT_EQ(Input.InOutFunc, &CrtRead);
  EXPECT_EQ(Input.FlushFunc, &CrtReturn);
  EXPECT_EQ(Input.CloseFunc, &CrtClose);
  EXPECT_EQ(Input.Handle, platform::GetStdHandle(platform::STD_INPUT_HANDLE));
  EXPECT_EQ(Input.BufPos, 0);
  EXPECT_EQ(Input.BufEnd, 0);

  // Nothing is written during start-up.
  EXPECT_EQ(screen->CountOps(platform::MemoryScreen::Op::WriteCharacter), 0);
}

TEST_F(InitTest, OpenHookTurnsEveryModeButOutputIntoInput) {
  TextRec f;
  AssignCrt(f);
  f.Mode = ModeAppend;
  EXPECT_EQ(CrtOpen(f), 0);
  EXPECT_EQ(f.Mode, ModeInput);
  EXPECT_EQ(f.InOutFunc, &CrtRead);
  EXPECT_EQ(CrtClose(f), 0);
  EXPECT_EQ(f.Mode, ModeClosed);
}

TEST_F(InitTest, FailedQueriesLeaveTheClearedRecords) {
  screen = std::make_unique<platform::MemoryScreen>(80, 25, platform::SMALL_RECT{0, 0, 79, 24},
                                                    0x1E);
  screen->FailQueries(true);
  platform::InstallMemoryConsole(*screen, *keyboard);
  InitCrtModule();
  EXPECT_EQ(TextAttr, 0);
  EXPECT_EQ(WindMinX, 1u);
  EXPECT_EQ(WindMinY, 1u);
  EXPECT_EQ(WindMaxX, 1u);
  EXPECT_EQ(WindMaxY, 1u);
  EXPECT_EQ(WindMax, 0);
  EXPECT_EQ(SaveCursorSize, 0u);

  // The cursor reads as column 1, row 1.
  uint32_t x = 7, y = 7;
  GetScreenCursor(x, y);
  EXPECT_EQ(x, 1u);
  EXPECT_EQ(y, 1u);
}

}  // namespace
}  // namespace crttest
