// The program body's stack on POSIX: StackReserve bytes mapped at start-up
// with a guard page below, so that a stack overflow faults at the guard
// whatever the shell's stack limit, and the call of the body on it with a
// cleared frame pointer (call_on_stack.h).
#include <sys/mman.h>
#include <unistd.h>

#include "core/frame.h"
#include "core/posix/call_on_stack.h"
#include "core/posix/process_setup.h"

#if !defined(__x86_64__) && !defined(__aarch64__) && !defined(__arm__)
#error "the body's stack is set up for x86-64, aarch64 and 32-bit ARM"
#endif

// Maps the stack and its guard page; returns the stack's top, or nullptr
// when the mapping fails.
static void* MapBodyStack() {
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t size = StackReserve + page;
  void* base = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                    -1, 0);
  if (base == MAP_FAILED) return nullptr;
  if (mprotect(base, page, PROT_NONE) != 0) {
    munmap(base, size);
    return nullptr;
  }
  StackGuardStart = base;
  StackGuardSize = page;
  return static_cast<char*>(base) + size;
}

// Without room for the body's own stack (an address-space limit), the body
// runs on the process stack, still with a nil frame link.
void CallProgramBody(TProcedure body) {
  platform::IgnoreBrokenPipe();
  void* top = MapBodyStack();
  StackTop = top != nullptr ? top : __builtin_frame_address(0);
  CallOnStack(top, body);
}
