#include "virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <chrono>

#include "child_process.h"

namespace x11test {

using testsupport::Spawn;
using testsupport::Stop;

VirtualDisplay::VirtualDisplay(const std::string& logPath) {
  // The server writes the number of the display it took to -displayfd once
  // it accepts connections, so parallel tests never race for a number.
  // Auto-repeat is off: on a loaded machine the release of a key that a
  // test presses can come later than the repeat delay, and the key would
  // arrive twice.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  fcntl(fds[1], F_SETFD, 0);
  server_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                   "-nolisten", "tcp", "-noreset", "-r"},
                  {}, logPath, fds[1]);
  close(fds[1]);
  std::string number;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (server_ > 0 && std::chrono::steady_clock::now() < end) {
    pollfd readable{fds[0], POLLIN, 0};
    if (poll(&readable, 1, 100) <= 0) continue;
    char chunk[32];
    const ssize_t n = read(fds[0], chunk, sizeof chunk);
    if (n <= 0) break;
    number.append(chunk, static_cast<size_t>(n));
    if (number.find('\n') != std::string::npos) break;
  }
  close(fds[0]);
  while (!number.empty() && !std::isdigit(static_cast<unsigned char>(number.back()))) number.pop_back();
  if (!number.empty()) name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() { Stop(server_); }

}  // namespace x11test
