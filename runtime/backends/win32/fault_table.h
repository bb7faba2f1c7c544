// From a Windows exception code to the run-time error that reports it.
#pragma once

#include <cstdint>

namespace platform::win32 {

struct TFaultMapping {
  uint8_t Error;  // run-time error number
  bool Reset;     // reset the floating-point state before raising it
};

TFaultMapping MapExceptionCode(uint32_t code);

}  // namespace platform::win32
