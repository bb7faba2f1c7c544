# Cross build of the programs for 64-bit ARM Linux with Debian's
# g++-aarch64-linux-gnu.  The executables are static and not position
# independent, at the linker's usual base for this target, so that the
# addresses of a run-time error report repeat on every run and fit 8
# hexadecimal digits; qemu-aarch64-static runs them on another machine.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(RTL_CROSS_PREFIX aarch64-linux-gnu)
set(RTL_CROSS_TEXT_BASE 0x400000)
set(RTL_CROSS_QEMU qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
