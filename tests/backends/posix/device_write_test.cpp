// The one write loop on pipes: a descriptor someone made non-blocking is
// waited for and nothing is dropped; on the way out a descriptor that takes
// nothing is given up; a closed pipe is told as such.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "backends/posix/restore.h"
#include "backends/posix/terminal_device.h"
#include "test_pipe.h"

namespace {

using platform::posix::Terminal;
using platform::posix::device::WriteAll;

TEST(DeviceWrite, ANonBlockingDescriptorIsWaitedForAndNothingIsDropped) {
  // Also where the wait is refused: with no descriptor allowed open
  // (ulimit -n 0), poll fails, and the write is tried again after a sleep.
  for (const bool pollRefused : {false, true}) {
    SCOPED_TRACE(pollRefused ? "poll refused" : "poll");
    Pipe p;
    fcntl(p.write, F_SETFL, fcntl(p.write, F_GETFL) | O_NONBLOCK);
    std::string bytes(1 << 20, 'x');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
    std::string got;
    std::thread reader([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));  // a stalled reader
      char buffer[65536];
      ssize_t n;
      while ((n = read(p.read, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
    });
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    if (pollRefused) {
      rlimit none = files;
      none.rlim_cur = 0;
      EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    }
    size_t written = 0;
    const int error = WriteAll(p.write, bytes.data(), bytes.size(), &written);
    setrlimit(RLIMIT_NOFILE, &files);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(written, bytes.size());
    close(p.write);
    p.write = -1;
    reader.join();
    EXPECT_TRUE(got == bytes);
  }
}

TEST(DeviceWrite, OnTheWayOutADescriptorThatTakesNothingIsGivenUp) {
  Pipe p;
  fcntl(p.write, F_SETFL, fcntl(p.write, F_GETFL) | O_NONBLOCK);
  const std::string fill(4096, 'f');
  while (write(p.write, fill.data(), fill.size()) > 0) {
  }
  // Blocking again, full, and nobody reads: only the time to leave ends it.
  fcntl(p.write, F_SETFL, fcntl(p.write, F_GETFL) & ~O_NONBLOCK);
  platform::posix::restore::BeginLeaving();
  size_t written = 1;
  EXPECT_EQ(WriteAll(p.write, "undo", 4, &written), ETIMEDOUT);
  EXPECT_EQ(written, 0u);
  Terminal.leaving = 0;
}

TEST(DeviceWrite, AClosedPipeIsBrokenAndAFullDeviceIsFull) {
  signal(SIGPIPE, SIG_IGN);
  Pipe p;
  close(p.read);
  p.read = -1;
  EXPECT_EQ(WriteAll(p.write, "lost", 4), EPIPE);
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  EXPECT_EQ(WriteAll(full, "lost", 4), ENOSPC);
  close(full);
}

}  // namespace
