# Cross build of the programs for 32-bit ARM Linux (hard-float ABI) with
# Debian's g++-arm-linux-gnueabihf.  The executables are static and not
# position independent, at the linker's usual base for this target, so that
# the addresses of a run-time error report repeat on every run;
# qemu-arm-static runs them on another machine.  The code is ARM code with
# a frame record in every routine (cmake/flags.cmake).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(RTL_CROSS_PREFIX arm-linux-gnueabihf)
find_program(CMAKE_CXX_COMPILER NAMES ${RTL_CROSS_PREFIX}-g++ REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${RTL_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-Ttext-segment=0x10000")
find_program(RTL_CROSS_EMULATOR qemu-arm-static)
if(RTL_CROSS_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${RTL_CROSS_EMULATOR})
endif()
