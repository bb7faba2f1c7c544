# Cross build of the programs for 64-bit ARM Linux with Debian's
# g++-aarch64-linux-gnu.  The executables are static and not position
# independent, at the linker's usual base for this target, so that the
# addresses of a run-time error report repeat on every run and fit 8
# hexadecimal digits; qemu-aarch64-static runs them on another machine.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(RTL_CROSS_PREFIX aarch64-linux-gnu)
find_program(CMAKE_CXX_COMPILER NAMES ${RTL_CROSS_PREFIX}-g++ REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${RTL_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-Ttext-segment=0x400000")
find_program(RTL_CROSS_EMULATOR qemu-aarch64-static)
if(RTL_CROSS_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${RTL_CROSS_EMULATOR})
endif()
