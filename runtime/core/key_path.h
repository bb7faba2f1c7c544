// The way of a typed key from the end of the wait for it to its echo.
// Between keys the program sleeps and all of it goes cold; then every page
// it spans costs a page walk, which on a virtual machine costs more than
// the cache lines on it.  So its functions are marked KEY_PATH, which
// places them side by side (hot functions are kept together), and the
// state they keep between keys is marked KEY_PATH_DATA, which gathers it
// in one section of its own where the object format has named sections.
#pragma once

#define KEY_PATH [[gnu::hot]]

#if defined(__ELF__)
#define KEY_PATH_DATA [[gnu::section("key_path_data")]]
#else
#define KEY_PATH_DATA
#endif
