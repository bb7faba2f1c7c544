# One place for the flags every target of the project gets.

# The programs (and the test executables that run inside the program frame)
# are linked statically on Linux: no dynamic linker binds the C library's
# functions at each start, and only the pages of what they use are touched.
# AddressSanitizer cannot be linked statically, so a sanitizer build links
# them dynamically.
if(NOT WIN32 AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize" AND NOT CMAKE_EXE_LINKER_FLAGS MATCHES "-fsanitize")
  set(RTL_STATIC_PROGRAMS_DEFAULT ON)
else()
  set(RTL_STATIC_PROGRAMS_DEFAULT OFF)
endif()
option(RTL_STATIC_PROGRAMS "Link the programs statically (Linux)" ${RTL_STATIC_PROGRAMS_DEFAULT})

# The kernel maps a program's code 16 pages around each page it first runs,
# so the few functions a static program runs, spread over its whole file by
# the C library's archive order, map all of it.  Where lld is here (native
# Linux builds), the static programs are linked with it, the functions they
# run placed first and side by side (cmake/link_order.txt, written by
# scripts/link-order): the rest of the C library is never mapped.  The hot,
# start-up and cold sections keep their own places, as GNU ld keeps them.
set(RTL_LINK_ORDER ${CMAKE_CURRENT_LIST_DIR}/link_order.txt)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" RTL_HAVE_LLD)
endif()

# rtl_static_program(TARGET): links an executable of the program frame
# statically where RTL_STATIC_PROGRAMS asks for it.
function(rtl_static_program target)
  if(RTL_STATIC_PROGRAMS AND NOT WIN32)
    target_link_options(${target} PRIVATE -static)
    if(RTL_HAVE_LLD)
      target_link_options(${target} PRIVATE -fuse-ld=lld -Wl,-z,keep-text-section-prefix
        -Wl,--symbol-ordering-file=${RTL_LINK_ORDER} -Wl,--no-warn-symbol-ordering)
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${RTL_LINK_ORDER})
    endif()
  endif()
endfunction()
#
# Addresses in a run-time error report must name the same source line on every
# run: executables are linked without PIE, keep frame pointers (the backtrace
# walks the machine's real frame chain) and debug information.  Sibling calls
# are not turned into jumps, so a check entry point's return address always
# lies inside the routine that called it.
function(rtl_project_flags target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Werror
    -g
    -fno-omit-frame-pointer
    -fno-optimize-sibling-calls
    -fno-pie)
  # Each function and variable in a section of its own, so that the link
  # order places each of them, not whole objects (see rtl_static_program).
  if(RTL_HAVE_LLD)
    target_compile_options(${target} PRIVATE -ffunction-sections -fdata-sections)
  endif()
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|i.86|aarch64|arm64")
    target_compile_options(${target} PRIVATE -mno-omit-leaf-frame-pointer)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
    # 32-bit ARM: Thumb code keeps no chain that can be walked, and a leaf
    # routine would otherwise save no return address; ARM code with the
    # procedure call standard's frame in every routine keeps both.
    target_compile_options(${target} PRIVATE -marm -mapcs-frame)
  endif()
  get_target_property(kind ${target} TYPE)
  # The runtime's own hooks for an integer division by zero take the place
  # of the C library's; the division helpers that call them come later in
  # the link, so the linker is told to take them from the start.
  if(kind STREQUAL "EXECUTABLE" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
    target_link_options(${target} PRIVATE -Wl,--undefined=__aeabi_idiv0 -Wl,--undefined=__aeabi_ldiv0)
  endif()
  if(kind STREQUAL "EXECUTABLE")
    if(WIN32)
      target_link_options(${target} PRIVATE -static)
    else()
      target_link_options(${target} PRIVATE -no-pie)
    endif()
  endif()
  rtl_reproducible_flags(${target})
endfunction()

# A build for the downloads (./run dist) comes out byte for byte the same
# from any folder: the objects and their debug information name the sources
# relative to the source tree (runtime/core/frame.cpp) and the build folder,
# where the compiler runs, as ".", so addr2line answers with a path inside
# the sources; the Windows linker writes no time into the executables.  The
# build folder lies inside the source tree, so its mapping comes last, where
# the compiler looks first.
option(RTL_REPRODUCIBLE "Keep the build's folders and time out of what it makes" OFF)
function(rtl_reproducible_flags target)
  if(RTL_REPRODUCIBLE)
    target_compile_options(${target} PRIVATE
      -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
      -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
    get_target_property(kind ${target} TYPE)
    if(kind STREQUAL "EXECUTABLE" AND WIN32)
      target_link_options(${target} PRIVATE -Wl,--no-insert-timestamp)
    endif()
  endif()
endfunction()

# The runtime itself throws nothing and asks for no type information.
function(rtl_runtime_flags target)
  rtl_project_flags(${target})
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti)
endfunction()
