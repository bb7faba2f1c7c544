// The call of the program body on its stack, on x86-64.
#if defined(__x86_64__)

#include "core/posix/call_on_stack.h"

[[gnu::noinline]] void CallOnStack(void* top, TProcedure body) {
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

#endif
