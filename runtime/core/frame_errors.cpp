// The check entry points and the raising of run-time errors.  A check
// raises its error at its caller: the address is the return address of the
// call to the check and the frame is the calling routine's frame record.
#include "core/frame.h"

uint16_t ErrorCode = 0;
CodePointer ErrorAddr = nullptr;
FramePointer ErrorBase = nullptr;
int32_t ExitCode = 0;

TProcedure ExitProc = nullptr;
TErrorProc ErrorProc = nullptr;
TProcedure InitProc = nullptr;
TBacktraceStrFunc BacktraceStrFunc = SysBacktraceStr;

TProtectedRegion* ActiveProtectedRegion = nullptr;

// Each check keeps its own frame record, from which HandleErrorFrame takes
// the caller's return address and frame; inlining would lose it.
[[gnu::noinline]] void RangeError() { HandleErrorFrame(201, OWN_FRAME_RECORD()); }

[[gnu::noinline]] void OverflowError() { HandleErrorFrame(215, OWN_FRAME_RECORD()); }

[[gnu::noinline]] void IOCheck() {
  if (InOutRes == 0) return;
  int32_t number = InOutRes;
  InOutRes = 0;
  HandleErrorFrame(number, OWN_FRAME_RECORD());
}

[[gnu::noinline]] void HandleError(int32_t number) {
  HandleErrorFrame(number, OWN_FRAME_RECORD());
}

[[gnu::noinline]] void HandleErrorFrame(int32_t number, FramePointer frame) {
  HandleErrorAddrFrame(number, Get_Caller_Addr(frame), Get_Caller_Frame(frame));
}

// Also the target of a diverted processor fault, with the faulting
// instruction's address and frame.
[[gnu::noinline]] void HandleErrorAddrFrame(int32_t number, CodePointer address,
                                            FramePointer frame) {
  if (ErrorProc != nullptr) ErrorProc(number, address, frame);
  ErrorCode = static_cast<uint16_t>(number);
  ErrorAddr = address;
  ErrorBase = frame;
  if (ActiveProtectedRegion != nullptr) RAISE_INTO_REGION(*ActiveProtectedRegion);
  Halt(ErrorCode);
}

[[gnu::noinline]] void RunError(uint16_t number) {
  ErrorCode = number;
  const FramePointer frame = OWN_FRAME_RECORD();
  ErrorAddr = Get_Caller_Addr(frame);
  ErrorBase = Get_Caller_Frame(frame);
  Halt(ErrorCode);
}
