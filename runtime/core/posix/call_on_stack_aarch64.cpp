// The call of the program body on its stack, on aarch64.  There is no red
// zone below the stack pointer, and the stack pointer is always 16-byte
// aligned.
#if defined(__aarch64__)

#include "core/posix/call_on_stack.h"

[[gnu::noinline]] void CallOnStack(void* top, TProcedure body) {
  // x19 and x20 keep the caller's stack and frame pointers over the call;
  // the body itself keeps every callee-saved register.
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

#endif
