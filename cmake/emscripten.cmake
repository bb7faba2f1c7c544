# The wasm build with Debian's emscripten.  Its JavaScript tools need the
# Debian node modules (acorn) on NODE_PATH, so the compilers are called
# through small wrappers that add them (em++-node, emcc-node).
set(CMAKE_C_COMPILER ${CMAKE_CURRENT_LIST_DIR}/emcc-node CACHE FILEPATH "emcc with Debian's node modules")
set(CMAKE_CXX_COMPILER ${CMAKE_CURRENT_LIST_DIR}/em++-node CACHE FILEPATH "em++ with Debian's node modules")
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
