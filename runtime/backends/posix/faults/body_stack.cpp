// The program body's stack on POSIX: StackReserve bytes mapped at start-up
// with a guard page below, so that a stack overflow faults at the guard
// whatever the shell's stack limit, and the call of the body on it with a
// cleared frame pointer, in the assembly of each processor.
#include <sys/mman.h>
#include <unistd.h>

#include "core/frame.h"
#include "backends/posix/faults/fault_stacks.h"
#include "backends/posix/process_setup.h"

using namespace platform::posix::faults;

// Takes the stack mapped with the fault stacks, or else maps the stack and
// its guard page; returns the stack's top, or nullptr when the mapping
// fails.
static void* MapBodyStack() {
  uintptr_t guardSize = 0;
  if (void* guard = TakeBodyStack(&guardSize); guard != nullptr) {
    StackGuardStart = guard;
    StackGuardSize = guardSize;
    return static_cast<char*>(guard) + guardSize + StackReserve;
  }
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
// Two callee-saved registers keep the caller's stack and frame pointers
// over the call; the body itself keeps every other callee-saved register.
#if defined(__x86_64__)
[[gnu::noinline]] static void CallOnStack(void* top, TProcedure body) {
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
#elif defined(__aarch64__)
// No red zone lies below the stack pointer, which is 16-byte aligned.
[[gnu::noinline]] static void CallOnStack(void* top, TProcedure body) {
  asm volatile(
      "mov x19, sp\n\t"
      "mov x20, x29\n\t"
      "cbnz %[top], 1f\n\t"
      "mov %[top], sp\n"
      "1:\n\t"
      "and %[top], %[top], #-16\n\t"
      "mov sp, %[top]\n\t"
      "mov x29, #0\n\t"
      "blr %[body]\n\t"
      "mov x29, x20\n\t"
      "mov sp, x19\n\t"
      : [top] "+r"(top), [body] "+r"(body)
      :
      : "x0", "x1", "x2", "x3", "x4", "x5", "x6", "x7", "x8", "x9", "x10", "x11", "x12", "x13",
        "x14", "x15", "x16", "x17", "x19", "x20", "x30", "v0", "v1", "v2", "v3", "v4", "v5", "v6",
        "v7", "v16", "v17", "v18", "v19", "v20", "v21", "v22", "v23", "v24", "v25", "v26", "v27",
        "v28", "v29", "v30", "v31", "memory", "cc");
}
#elif defined(__arm__)
// ARM code, whose frame pointer is r11.  No red zone lies below the stack
// pointer; the stack is kept 8-byte aligned.
[[gnu::noinline]] static void CallOnStack(void* top, TProcedure body) {
  asm volatile(
      "mov r4, sp\n\t"
      "mov r5, r11\n\t"
      "cmp %[top], #0\n\t"
      "moveq %[top], sp\n\t"
      "bic %[top], %[top], #7\n\t"
      "mov sp, %[top]\n\t"
      "mov r11, #0\n\t"
      "blx %[body]\n\t"
      "mov r11, r5\n\t"
      "mov sp, r4\n\t"
      : [top] "+r"(top), [body] "+r"(body)
      :
      : "r0", "r1", "r2", "r3", "r4", "r5", "r12", "lr", "d0", "d1", "d2", "d3", "d4", "d5",
        "d6", "d7", "d16", "d17", "d18", "d19", "d20", "d21", "d22", "d23", "d24", "d25", "d26",
        "d27", "d28", "d29", "d30", "d31", "memory", "cc");
}
#else
#error "the body's stack is called for x86-64, aarch64 and 32-bit ARM"
#endif

// Without room for the body's own stack (an address-space limit), the body
// runs on the process stack, still with a nil frame link.
void CallProgramBody(TProcedure body) {
  platform::posix::IgnoreBrokenPipe();
  void* top = MapBodyStack();
  StackTop = top != nullptr ? top : __builtin_frame_address(0);
  CallOnStack(top, body);
}

// The body's stack above its guard page (or StackReserve below its top
// where it runs on the process stack), or the reserve the error path runs
// on after a fault.
TStackSpan StackOfFrame(FramePointer frame) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(frame);
  const uintptr_t top = reinterpret_cast<uintptr_t>(StackTop);
  const uintptr_t low = StackGuardSize != 0 ? reinterpret_cast<uintptr_t>(StackGuardStart) + StackGuardSize
                        : top > StackReserve ? top - StackReserve
                                             : 0;
  if (low <= at && at < top) return {low, top};
  const TStackRange reserve = ErrorPathReserve();
  if (reserve.Holds(at)) return {reserve.Low, reserve.High};
  return {0, 0};
}
