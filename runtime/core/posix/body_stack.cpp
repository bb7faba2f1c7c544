// The program body's stack on POSIX x86-64: StackReserve bytes mapped at
// start-up with a guard page below, so that a stack overflow faults at the
// guard whatever the shell's stack limit, and the call of the body on it
// with a cleared frame pointer.
#include <sys/mman.h>
#include <unistd.h>

#include "core/frame.h"
#include "core/posix/process_setup.h"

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

// Calls the body with the frame pointer cleared, on the stack that ends at
// top, or, when top is nullptr, on the current stack below this routine's
// red zone, so that the body's frame record links to nil either way.
[[gnu::noinline]] static void CallOnStack(void* top, TProcedure body) {
  // rbx and r12 keep the caller's stack and frame pointers over the call;
  // the body itself keeps every callee-saved register.
  asm volatile(
      "mov %%rsp, %%rbx\n\t"
      "mov %%rbp, %%r12\n\t"
      "test %[top], %[top]\n\t"
      "jnz 1f\n\t"
      "lea -128(%%rsp), %[top]\n\t"
      "and $-16, %[top]\n"
      "1:\n\t"
      "mov %[top], %%rsp\n\t"
      "xor %%ebp, %%ebp\n\t"
      "call *%[body]\n\t"
      "mov %%r12, %%rbp\n\t"
      "mov %%rbx, %%rsp\n\t"
      : [top] "+D"(top), [body] "+S"(body)
      :
      : "rax", "rbx", "rcx", "rdx", "r8", "r9", "r10", "r11", "r12", "xmm0", "xmm1", "xmm2",
        "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12",
        "xmm13", "xmm14", "xmm15", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)",
        "st(7)", "memory", "cc");
}

// Without room for the body's own stack (an address-space limit), the body
// runs on the process stack, still with a nil frame link.
void CallProgramBody(TProcedure body) {
  platform::IgnoreBrokenPipe();
  void* top = MapBodyStack();
  StackTop = top != nullptr ? top : __builtin_frame_address(0);
  CallOnStack(top, body);
}
