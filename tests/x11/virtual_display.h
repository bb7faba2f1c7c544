// A virtual X display of a test's own: Xvfb on a display number it picks
// itself among the free ones, stopped by the destructor.
#pragma once

#include <sys/types.h>

#include <string>

namespace x11test {

class VirtualDisplay {
 public:
  // Starts the server and waits until it takes connections; logs go to
  // `logPath`.
  explicit VirtualDisplay(const std::string& logPath);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool Started() const { return !name_.empty(); }
  // ":N", for DISPLAY.
  const std::string& Name() const { return name_; }

 private:
  pid_t server_ = -1;
  std::string name_;
};

}  // namespace x11test
