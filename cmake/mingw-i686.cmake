# Cross build of the 32-bit Windows console executables with Debian's
# mingw-w64 compiler for i686.  The executables are linked statically, so
# they need nothing beyond the system's own DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(RTL_MINGW_PREFIX i686-w64-mingw32)
find_program(CMAKE_CXX_COMPILER NAMES ${RTL_MINGW_PREFIX}-g++-win32 ${RTL_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${RTL_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${RTL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# The executables link what they name themselves (kernel32 and user32), not
# the usual list of Windows libraries.
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "Libraries linked into every executable")
