// Reading our own memory without the risk of a fault: an address that
// cannot be read gives false, never a signal.  Async-signal-safe.
#pragma once

#include <cstddef>

namespace platform::posix::faults {

bool ReadOwnMemory(const void* address, void* buffer, size_t count);

// The way ReadOwnMemory takes where the system cannot copy from a process
// (at most PIPE_BUF bytes): through a pipe of its own.
bool ReadOwnMemoryThroughPipe(const void* address, void* buffer, size_t count);

}  // namespace platform::posix::faults
