// Writing all of a buffer to a descriptor that may take it in parts or, when
// it does not block, refuse it for a while (a pty's master, a pipe).
#pragma once

#include <cstddef>

namespace testsupport {

// Writes every byte, retrying after an interrupt and waiting while the
// descriptor is full; false on any other error.
bool WriteAll(int fd, const char* bytes, size_t count);

}  // namespace testsupport
