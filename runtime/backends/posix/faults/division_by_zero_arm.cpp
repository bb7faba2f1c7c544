// Integer division by zero on 32-bit ARM.  The processor of this build
// divides in software: the compiler calls the run-time ABI's division
// helpers (__aeabi_idiv and the others), and they hand a division by zero
// to __aeabi_idiv0 or __aeabi_ldiv0, which a program may provide in place
// of the library's (that one raises SIGFPE from inside the C library, with
// no trace of the division).  These raise run-time error 200 on the
// dividing thread, as the divide fault does on x86-64: the helpers branch
// here with the return address into the dividing routine and its frame
// pointer as they were, so the report's address is the call of the helper,
// the dividing instruction.
#if defined(__arm__)

#include "core/faults.h"
#include "core/frame.h"

namespace {

constexpr uintptr_t CallLength = 4;  // BL, in ARM and in Thumb code

[[noreturn]] void RaiseDivisionByZero(FramePointer hookFrame) {
  const uintptr_t returnAddress = reinterpret_cast<uintptr_t>(Get_Caller_Addr(hookFrame)) & ~uintptr_t{1};
  SysResetFPU();
  HandleErrorAddrFrame(200, reinterpret_cast<CodePointer>(returnAddress - CallLength),
                       Get_Caller_Frame(hookFrame));
  __builtin_unreachable();
}

}  // namespace

extern "C" [[gnu::noinline]] int __aeabi_idiv0(int) {
  RaiseDivisionByZero(__builtin_frame_address(0));
}

extern "C" [[gnu::noinline]] long long __aeabi_ldiv0(long long) {
  RaiseDivisionByZero(__builtin_frame_address(0));
}

#endif
