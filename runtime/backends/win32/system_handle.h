// Our handle numbers and the system's handles are the same 32-bit values;
// these two conversions are the only place that says so.  Include after
// core/platform.h and <windows.h>.
#pragma once

#include <cstdint>

namespace platform::win32 {

inline HANDLE SystemHandle(THandle handle) {
  return reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle));
}

inline THandle OurHandle(HANDLE handle) {
  return static_cast<THandle>(reinterpret_cast<intptr_t>(handle));
}

}  // namespace platform::win32
