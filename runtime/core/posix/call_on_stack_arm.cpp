// The call of the program body on its stack, on 32-bit ARM (ARM code, the
// frame pointer is r11).  There is no red zone below the stack pointer; the
// stack is kept 8-byte aligned.
#if defined(__arm__)

#include "core/posix/call_on_stack.h"

[[gnu::noinline]] void CallOnStack(void* top, TProcedure body) {
  // r4 and r5 keep the caller's stack and frame pointers over the call;
  // the body itself keeps every callee-saved register.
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

#endif
