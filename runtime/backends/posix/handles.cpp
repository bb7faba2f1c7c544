// The handle and process services of the platform interface on POSIX.
// Handles are file descriptors: standard input, output and error are 0, 1
// and 2.  Failures are kept as the error codes the runtime expects from
// GetLastError; the mapping from errno is the table in LastErrorFromErrno.
//
//   errno                      GetLastError           becomes InOutRes
//   EPERM, EACCES, EISDIR      5   access denied      5
//   ENOENT                     2   file not found     2
//   ENOTDIR                    3   path not found     3
//   EMFILE, ENFILE             4   too many open      4
//   EBADF                      6   invalid handle     6
//   ENOMEM                     8   not enough memory  8
//   EROFS                      19  write protected    150
//   ENXIO, ENODEV              21  not ready          152
//   ESPIPE                     25  seek error         156
//   EIO and any other          31  general failure    162
//   EBUSY, ETXTBSY             32  sharing violation  5
//   EINVAL                     87  invalid parameter  87
//   EPIPE                      109 broken pipe        109 (a read: end of input)
//   ENOSPC, EDQUOT, EFBIG      112 disk full          101
//   ENOTEMPTY                  145 dir. not empty     5
//   EEXIST                     183 already exists     5
//   EAGAIN                     232 no data            232
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/console_backend.h"
#include "core/platform.h"
#include "backends/posix/process_setup.h"
#include "backends/posix/restore.h"
#include "backends/posix/restore_signals.h"
#include "backends/posix/terminal_device.h"

extern "C" char __executable_start;  // first byte of the executable's image

namespace platform {

// The interface's operations, carried out by this backend's own parts.
using namespace posix;
namespace {

uint32_t LastError = 0;

uint32_t LastErrorFromErrno(int error) {
  switch (error) {
    case EPERM:
    case EACCES:
    case EISDIR:
      return 5;
    case ENOENT:
      return 2;
    case ENOTDIR:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EBADF:
      return 6;
    case ENOMEM:
      return 8;
    case EROFS:
      return 19;
    case ENXIO:
    case ENODEV:
      return 21;
    case ESPIPE:
      return 25;
    case EBUSY:
    case ETXTBSY:
      return 32;
    case EINVAL:
      return 87;
    case EPIPE:
      return ERROR_BROKEN_PIPE;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 112;
    case ENOTEMPTY:
      return 145;
    case EEXIST:
      return 183;
    case EAGAIN:
      return 232;
    default:
      return 31;
  }
}

// Standard output, and standard error on the terminal, share the device
// with the console output backend, whose drawing (or gathered transcript)
// must go out first.
bool SharesConsoleDevice(THandle handle) {
  return handle == STDOUT_FILENO || (handle == STDERR_FILENO && device::IsTerminalHandle(handle));
}

}  // namespace

static_assert(STD_INPUT_HANDLE - STD_INPUT_HANDLE == STDIN_FILENO &&
              STD_INPUT_HANDLE - STD_OUTPUT_HANDLE == STDOUT_FILENO &&
              STD_INPUT_HANDLE - STD_ERROR_HANDLE == STDERR_FILENO);

// A terminal and the null device are character devices; files and block
// devices are disks; pipes and sockets are pipes.
uint32_t GetFileType(THandle handle) {
  // A standard handle known to be the terminal is not asked again.
  if (device::IsTerminalHandle(handle)) return FILE_TYPE_CHAR;
  struct stat info;
  if (fstat(handle, &info) != 0) {
    LastError = LastErrorFromErrno(errno);
    return FILE_TYPE_UNKNOWN;
  }
  if (S_ISCHR(info.st_mode)) return FILE_TYPE_CHAR;
  if (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode) || S_ISDIR(info.st_mode))
    return FILE_TYPE_DISK;
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return FILE_TYPE_PIPE;
  return FILE_TYPE_UNKNOWN;
}

// One read; an interrupted one is repeated.  End of input is success with
// 0 bytes, also when the writer of a pipe has closed it.
bool ReadFile(THandle handle, void* bytes, uint32_t count, uint32_t* read) {
  ssize_t n;
  do {
    n = ::read(handle, bytes, count);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    LastError = LastErrorFromErrno(errno);
    if (read != nullptr) *read = 0;
    return false;
  }
  if (read != nullptr) *read = static_cast<uint32_t>(n);
  return true;
}

// Writes all bytes through the one write loop, so a short count means the
// device took no more.
bool WriteHandle(THandle handle, const void* bytes, uint32_t count, uint32_t* written) {
  size_t done = 0;
  const int error = device::WriteAll(handle, static_cast<const char*>(bytes), count, &done);
  if (error != 0) LastError = LastErrorFromErrno(error);
  if (written != nullptr) *written = static_cast<uint32_t>(done);
  return error == 0;
}

// A write to the device that the console output backend draws on goes
// through the backend, which shows it as a console does.
bool WriteFile(THandle handle, const void* bytes, uint32_t count, uint32_t* written) {
  ConsoleOutputBackend* console = SharesConsoleDevice(handle) ? ActiveOutputBackend() : nullptr;
  if (console != nullptr) return console->WriteThrough(handle, bytes, count, written);
  return WriteHandle(handle, bytes, count, written);
}

uint32_t GetLastError() { return LastError; }

// Succeeds only on a terminal, which is what a console is here.
bool GetConsoleMode(THandle handle, uint32_t* mode) {
  if (!isatty(handle)) {
    LastError = LastErrorFromErrno(errno);
    return false;
  }
  if (mode != nullptr) *mode = 0;
  return true;
}

bool CloseHandle(THandle handle) {
  if (::close(handle) != 0 && errno != EINTR) {
    LastError = LastErrorFromErrno(errno);
    return false;
  }
  return true;
}

void posix::IgnoreBrokenPipe() { SetSignalAction(SIGPIPE, SIG_IGN); }

// Only async-signal-safe steps, so a fault path may end the process the
// same way.  What is still drawn goes out in full; a failure of it no
// longer changes the ending.
void GiveConsoleBack() {
  device::BeginExit();
  if (ConsoleOutputBackend* output = ActiveOutputBackend()) output->Restore();
  if (ConsoleInputBackend* input = ActiveInputBackend()) input->Restore();
  // Before the backends are installed (an error inside the start-up) the
  // terminal may have changes of ours all the same.
  RestoreConsole();
}

void ExitProcess(uint32_t code) {
  GiveConsoleBack();
  _exit(static_cast<int>(code));
}

void* GetModuleHandleA(const char* name) {
  return name == nullptr ? static_cast<void*>(&__executable_start) : nullptr;
}

uint32_t GetCurrentProcessId() { return static_cast<uint32_t>(getpid()); }

}  // namespace platform
