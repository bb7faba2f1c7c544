// The output code page of a console that shows every byte the same way
// whatever the code page is (a terminal, a transcript, the page): any code
// page but 0 may be set, and is only reported back.
#pragma once

#include <cstdint>

namespace terminal {

class OutputCodePage {
 public:
  constexpr explicit OutputCodePage(uint32_t initial) : codePage_(initial) {}
  uint32_t Get() const { return codePage_; }
  bool Set(uint32_t codePage) {
    if (codePage == 0) return false;
    codePage_ = codePage;
    return true;
  }

 private:
  uint32_t codePage_;
};

}  // namespace terminal
