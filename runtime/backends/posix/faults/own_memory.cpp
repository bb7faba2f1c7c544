// The kernel copies the bytes for us and reports an unreadable address as
// an error instead of a fault, like reading another process would.  Where
// process_vm_readv is missing (ENOSYS, as under a user-mode emulator), the
// bytes pass through a pipe instead: a write from an unreadable address
// fails with EFAULT.  errno is kept, for the interrupted code.
#include "backends/posix/faults/own_memory.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/uio.h>
#include <unistd.h>

namespace platform::posix::faults {

namespace {

bool VmReadMissing = false;
int CopyPipe[2] = {-1, -1};  // made when first needed

bool ReadWithVmRead(const void* address, void* buffer, size_t count) {
  iovec local = {buffer, count};
  iovec remote = {const_cast<void*>(address), count};
  const ssize_t read = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
  if (read < 0 && errno == ENOSYS) VmReadMissing = true;
  return read == static_cast<ssize_t>(count);
}

}  // namespace

// What a partial write put into the pipe is read back out, so the pipe is
// empty for the next read.
bool ReadOwnMemoryThroughPipe(const void* address, void* buffer, size_t count) {
  if (count > PIPE_BUF) return false;
  if (CopyPipe[0] < 0 && pipe2(CopyPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  const ssize_t written = write(CopyPipe[1], address, count);
  if (written <= 0) return false;
  const ssize_t taken = read(CopyPipe[0], buffer, static_cast<size_t>(written));
  return written == static_cast<ssize_t>(count) && taken == written;
}

bool ReadOwnMemory(const void* address, void* buffer, size_t count) {
  const int savedErrno = errno;
  bool read = false;
  if (!VmReadMissing) read = ReadWithVmRead(address, buffer, count);
  if (VmReadMissing) read = ReadOwnMemoryThroughPipe(address, buffer, count);
  errno = savedErrno;
  return read;
}

}  // namespace platform::posix::faults
