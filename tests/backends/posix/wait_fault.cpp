// Preloaded into a dynamically linked test build: the first wait for input
// with a timeout (the start-up's wait for the terminal's answers) raises
// the fault that WAIT_FAULT names instead of waiting, from code without
// frame records, as a library's may be:
//   divide  an integer division by zero
//   access  a write to an address that is not mapped
//   stack   a recursion that overflows the stack
// (WAIT_FAULT_AT=restore: the first such wait once the restore has sent
// the undo of Alt's ESC, its wait for the terminal's last answer.)  On x86-64 the frame
// pointer holds what a library that uses it for something else may leave
// there: 1 for the division, and for the access the address of a record
// outside the stack that reads as a frame record of a caller at $12345678.
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

using PollFunction = int (*)(pollfd*, nfds_t, int);
using WriteFunction = ssize_t (*)(int, const void*, size_t);

bool Restoring = false;  // the undo of Alt's ESC has been written

volatile int Zero = 0;
volatile int Deep = 1 << 30;  // far past any stack
alignas(16) void* volatile LookAlikeRecord[2] = {nullptr, reinterpret_cast<void*>(0x12345678)};

[[gnu::noinline]] int Recurse(int depth) {
  volatile char pad[256];
  pad[depth % 256] = static_cast<char>(depth);
  if (depth >= Deep) return pad[0];
  return Recurse(depth + 1) + pad[(depth + 1) % 256];
}

[[gnu::noinline]] int Fault(const char* kind) {
  if (std::strcmp(kind, "stack") == 0) return Recurse(0);
#if defined(__x86_64__)
  if (std::strcmp(kind, "divide") == 0) {
    asm volatile("push %%rbp\n\tmov $1, %%rbp\n\tcltd\n\tidivl %[zero]\n\tpop %%rbp"
                 :
                 : [zero] "m"(Zero), "a"(1)
                 : "rdx", "memory", "cc");
  }
  if (std::strcmp(kind, "access") == 0) {
    asm volatile("push %%rbp\n\tmov %[record], %%rbp\n\tmovl $0, (%[where])\n\tpop %%rbp"
                 :
                 : [where] "r"(reinterpret_cast<int*>(16)), [record] "r"(&LookAlikeRecord[0])
                 : "memory");
  }
#else
  if (std::strcmp(kind, "divide") == 0) return 1 / Zero;
  if (std::strcmp(kind, "access") == 0) *reinterpret_cast<volatile int*>(16) = 0;
#endif
  return 0;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
  static WriteFunction next = reinterpret_cast<WriteFunction>(dlsym(RTLD_NEXT, "write"));
  constexpr char MetaOff[] = "\x1b[?1036l";
  const char* text = static_cast<const char*>(bytes);
  for (size_t i = 0; i + sizeof MetaOff - 1 <= count && !Restoring; ++i) {
    Restoring = std::memcmp(text + i, MetaOff, sizeof MetaOff - 1) == 0;
  }
  return next(fd, bytes, count);
}

extern "C" int poll(pollfd* fds, nfds_t count, int timeout) {
  static PollFunction next = reinterpret_cast<PollFunction>(dlsym(RTLD_NEXT, "poll"));
  static bool done = false;
  const char* kind = std::getenv("WAIT_FAULT");
  const char* at = std::getenv("WAIT_FAULT_AT");
  const bool now = at != nullptr && std::strcmp(at, "restore") == 0 ? Restoring : true;
  if (kind != nullptr && !done && now && timeout > 0 && count == 1 && (fds[0].events & POLLIN) != 0) {
    done = true;
    return Fault(kind);
  }
  return next(fds, count, timeout);
}
