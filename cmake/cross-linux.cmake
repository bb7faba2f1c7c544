# What the ARM Linux toolchain files share: Debian's cross compiler named by
# RTL_CROSS_PREFIX, its sysroot, the fixed text base RTL_CROSS_TEXT_BASE of
# the static, non position independent executables, and qemu-user
# (RTL_CROSS_QEMU) to run the tests' executables where it is installed.
set(CMAKE_SYSTEM_NAME Linux)

find_program(CMAKE_CXX_COMPILER NAMES ${RTL_CROSS_PREFIX}-g++ REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${RTL_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-Ttext-segment=${RTL_CROSS_TEXT_BASE}")
find_program(RTL_CROSS_EMULATOR ${RTL_CROSS_QEMU})
if(RTL_CROSS_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${RTL_CROSS_EMULATOR})
endif()
