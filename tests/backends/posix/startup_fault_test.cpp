// A processor fault at any moment: raised inside the start-up's wait for
// the terminal's answers (before the standard streams are open), or inside
// the restore on the way out.  The report is written, the exit code is the
// fault's, and the terminal is given back: termios, keypad, Alt's ESC.
// The faults come from a wrapper of poll preloaded into a dynamically
// linked build of the dialogue probe, from code without frame records.
#include <gtest/gtest.h>

#include <string>

#include "pty_screen.h"

namespace ptytest {
namespace {

struct FaultCase {
  const char* kind;  // what the wrapper raises (wait_fault.cpp)
  int error;
};
constexpr FaultCase Faults[] = {{"divide", 200}, {"access", 216}, {"stack", 202}};

// At the start-up's wait, or in the restore's.
bool Start(PtyScreen& screen, const FaultCase& fault, bool inRestore) {
  Options options;
  options.args = {"LD_PRELOAD=" + TestBinPath("libwait_fault.so"), std::string("WAIT_FAULT=") + fault.kind,
                  std::string("WAIT_FAULT_AT=") + (inRestore ? "restore" : "start"),
                  TestBinPath("dialogue_probe_dynamic")};
  return screen.Start("/usr/bin/env", options);
}

void ExpectTerminalGivenBack(const PtyScreen& screen) {
  EXPECT_EQ(TermiosDifference(screen.InitialTermios(), screen.CurrentTermios()), "");
  // Set at the start, undone at the end.
  EXPECT_NE(screen.Transcript().find("\x1b[?1036h"), std::string::npos);
  std::map<int, bool> modes = screen.PrivateModes();
  EXPECT_FALSE(modes[1036]) << "Alt still sends ESC";
  EXPECT_FALSE(modes[-1]) << "the keypad still in application mode";
  EXPECT_TRUE(modes[7]) << "autowrap off";
}

TEST(StartUpFault, AFaultWhileTheTerminalIsAskedIsReportedAndTheTerminalGivenBack) {
  for (const FaultCase& fault : Faults) {
    SCOPED_TRACE(fault.kind);
    PtyScreen screen;
    ASSERT_TRUE(Start(screen, fault, false)) << screen.Error();
    ASSERT_TRUE(screen.WaitForExit());
    EXPECT_EQ(screen.ExitCode(), fault.error);
    const std::string report = "Runtime error " + std::to_string(fault.error) + " at $";
    EXPECT_EQ(screen.Row(0).rfind(report, 0), 0u) << screen.Text();
    EXPECT_EQ(screen.Row(1).rfind("  $", 0), 0u) << screen.Text();
    // The frame pointer of the fault leads nowhere the walk may read (a
    // stack overflow's walk goes on from the wrapper's caller).
    if (std::string(fault.kind) != "stack") {
      EXPECT_EQ(screen.Row(2), "") << screen.Text();
    }
    EXPECT_EQ(screen.Text().find("$12345678"), std::string::npos) << screen.Text();
    EXPECT_EQ(screen.Text().find("Enter width"), std::string::npos);
    ExpectTerminalGivenBack(screen);
  }
}

TEST(StartUpFault, AFaultInsideTheRestoreStillGivesTheTerminalBack) {
  // The dialogue ends with run-time error 106; the restore's wait for the
  // terminal's last answer then faults: that fault is reported too, and
  // the restore goes on.
  for (const FaultCase& fault : Faults) {
    SCOPED_TRACE(fault.kind);
    PtyScreen screen;
    ASSERT_TRUE(Start(screen, fault, true)) << screen.Error();
    ASSERT_TRUE(screen.WaitForText("Enter width =")) << screen.Text();
    screen.Send("x\r");
    ASSERT_TRUE(screen.WaitForExit());
    EXPECT_EQ(screen.ExitCode(), fault.error);
    const std::string text = screen.Text();
    const size_t first = text.find("Runtime error 106 at $");
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_NE(text.find("Runtime error " + std::to_string(fault.error) + " at $", first), std::string::npos) << text;
    ExpectTerminalGivenBack(screen);
  }
}

}  // namespace
}  // namespace ptytest
