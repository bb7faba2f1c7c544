// The POSIX backend's handles: a write to a standard handle that is the
// terminal sends what the console has drawn first.
#include <pty.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/console_backend.h"
#include "core/platform.h"
#include "backends/posix/terminal_device.h"

namespace {

// A console output backend that only counts how often it was asked to
// send what it has drawn.
class CountingBackend final : public platform::ConsoleOutputBackend {
 public:
  int flushes = 0;
  bool GetScreenBufferInfo(platform::CONSOLE_SCREEN_BUFFER_INFO*) override { return false; }
  bool GetCursorInfo(platform::CONSOLE_CURSOR_INFO*) override { return false; }
  bool SetCursorPosition(platform::COORD) override { return false; }
  bool WriteCharacters(const char*, uint32_t, platform::COORD, uint32_t*) override { return false; }
  bool WriteAttributes(const uint16_t*, uint32_t, platform::COORD, uint32_t*) override {
    return false;
  }
  bool Scroll(const platform::SMALL_RECT&, const platform::SMALL_RECT*, platform::COORD,
              const platform::CHAR_INFO&) override {
    return false;
  }
  uint32_t GetOutputCP() override { return 0; }
  bool SetOutputCP(uint32_t) override { return false; }
  void FlushPending() override { ++flushes; }
};

TEST(PosixHandles, AWriteToTheTerminalSendsTheConsoleDrawingFirst) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  // Lives as long as the process: the backend stays installed.
  static CountingBackend backend;
  platform::InstallConsoleBackends(&backend, nullptr);
  int savedStderr = dup(2);
  dup2(slave, 2);
  // The terminal device is told at start-up which standard handles are it.
  platform::posix::Terminal.isTerminal[2] = true;
  uint32_t written = 0;
  EXPECT_TRUE(platform::WriteFile(2, "report", 6, &written));
  platform::posix::Terminal.isTerminal[2] = false;
  dup2(savedStderr, 2);
  close(savedStderr);
  EXPECT_EQ(written, 6u);
  EXPECT_EQ(backend.flushes, 1);

  // Any other handle, even on the same terminal, is no console stream.
  EXPECT_TRUE(platform::WriteFile(slave, "x", 1, &written));
  EXPECT_EQ(backend.flushes, 1);
  close(slave);
  close(master);
}

}  // namespace
