// The call of the program body on i386 Windows.  The body runs on the main
// thread's own stack, whose 16 MiB reserve the executable's header asks for
// (the system keeps the guard page below it); the frame pointer is cleared
// for the call, so that the body's frame record links to nil and its return
// address lies in this routine.
#include "core/frame.h"

void CallProgramBody(TProcedure body) {
  StackTop = __builtin_frame_address(0);
  asm volatile(
      "pushl %%ebp\n\t"
      "xorl %%ebp, %%ebp\n\t"
      "call *%[body]\n\t"
      "popl %%ebp\n\t"
      : [body] "+r"(body)
      :
      : "eax", "ecx", "edx", "memory", "cc", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)",
        "st(6)", "st(7)");
}

// The main thread's stack, StackReserve below the body's caller.
TStackSpan StackOfFrame(FramePointer frame) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(frame);
  const uintptr_t top = reinterpret_cast<uintptr_t>(StackTop);
  const uintptr_t low = top > StackReserve ? top - StackReserve : 0;
  if (low <= at && at < top) return {low, top};
  return {0, 0};
}
