# Cross build of the programs for 32-bit ARM Linux (hard-float ABI) with
# Debian's g++-arm-linux-gnueabihf.  The executables are static and not
# position independent, at the linker's usual base for this target, so that
# the addresses of a run-time error report repeat on every run;
# qemu-arm-static runs them on another machine.  The code is ARM code with
# a frame record in every routine (cmake/flags.cmake).
set(CMAKE_SYSTEM_PROCESSOR arm)
set(RTL_CROSS_PREFIX arm-linux-gnueabihf)
set(RTL_CROSS_TEXT_BASE 0x10000)
set(RTL_CROSS_QEMU qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
