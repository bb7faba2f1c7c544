// The kernel copies the bytes for us and reports an unreadable address as
// an error instead of a fault, like reading another process would.
#include "core/posix/own_memory.h"

#include <sys/uio.h>
#include <unistd.h>

bool ReadOwnMemory(const void* address, void* buffer, size_t count) {
  iovec local = {buffer, count};
  iovec remote = {const_cast<void*>(address), count};
  const ssize_t read = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
  return read == static_cast<ssize_t>(count);
}
