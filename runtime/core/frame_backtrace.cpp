// The backtrace of the error report: a walk up the machine's chain of frame
// records, each holding the link to the caller's record and the return
// address into the caller.
#include "core/frame.h"
#include "core/frame_record.h"
#include "core/handleio.h"

FramePointer Get_Caller_Frame(FramePointer frame) {
  return frame == nullptr ? nullptr : static_cast<FramePointer*>(frame)[FrameLinkSlot];
}

CodePointer Get_Caller_Addr(FramePointer frame) {
  return frame == nullptr ? nullptr : static_cast<CodePointer*>(frame)[FrameReturnSlot];
}

ShortString SysBacktraceStr(CodePointer address) {
  ShortString line = "  $";
  ShortStr<16> digits = HexStr(reinterpret_cast<uintptr_t>(address));
  for (int i = 0; i < digits.Length; ++i) line.Append(digits.Chars[i]);
  return line;
}

// Whether the frame record at `frame` may be read: an aligned address
// whose record lies wholly inside the stack the walk goes up.  A frame
// pointer that a routine without frame records left behind (a library's)
// may hold anything.
static bool ReadableRecord(FramePointer frame, const TStackSpan& stack) {
  constexpr int Lowest = FrameLinkSlot < FrameReturnSlot ? FrameLinkSlot : FrameReturnSlot;
  constexpr int Highest = FrameLinkSlot < FrameReturnSlot ? FrameReturnSlot : FrameLinkSlot;
  constexpr uintptr_t Word = sizeof(void*);
  const uintptr_t at = reinterpret_cast<uintptr_t>(frame);
  if (at % Word != 0 || at < stack.Low || at >= stack.High) return false;
  const uintptr_t below = static_cast<uintptr_t>(-Lowest > 0 ? -Lowest : 0) * Word;
  const uintptr_t above = static_cast<uintptr_t>(Highest + 1) * Word;
  return at - stack.Low >= below && stack.High - at >= above;
}

// At most Max_Frame_Dump + 1 lines to a character device and 257 to a file
// or pipe; the walk also stops as soon as a link does not lead further up
// the stack, or leads to a record it may not read.
[[gnu::noinline]] static void WalkFrames(TextRec& f, FramePointer frame, bool device) {
  const TStackSpan stack = StackOfFrame(frame);
  uintptr_t previous = reinterpret_cast<uintptr_t>(frame) - 1;
  uint32_t count = 0;
  while (reinterpret_cast<uintptr_t>(frame) > previous && ReadableRecord(frame, stack)) {
    CodePointer address = Get_Caller_Addr(frame);
    FramePointer caller = Get_Caller_Frame(frame);
    if (address == nullptr) break;
    WriteString(0, f, BacktraceStrFunc(address));
    WriteLnEnd(f);
    if (caller == nullptr) break;
    ++count;
    if ((count > Max_Frame_Dump && device) || count > 256) break;
    previous = reinterpret_cast<uintptr_t>(frame);
    frame = caller;
  }
}

// The walk runs as a protected region: a run-time error raised inside it,
// a fault on a damaged frame record included, ends the walk at once and
// without a message.  The error being reported stays the recorded one.
void Dump_Stack(TextRec& f, FramePointer frame) {
  bool device = Do_IsDevice(f.Handle);
  uint16_t code = ErrorCode;
  CodePointer address = ErrorAddr;
  FramePointer base = ErrorBase;
  TProtectedRegion region;
  TProtectedRegion* outer = ActiveProtectedRegion;
  if (ENTER_PROTECTED_REGION(region) == 0) {
    ActiveProtectedRegion = &region;
    WalkFrames(f, frame, device);
  }
  ActiveProtectedRegion = outer;
  ErrorCode = code;
  ErrorAddr = address;
  ErrorBase = base;
}
