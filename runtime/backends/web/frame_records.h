// Frame records on wasm.  The engine keeps the machine's frames out of the
// program's reach, but its stack trace names each wasm frame's function and
// code offset (for a caller, the offset of its call).  The runtime's glue
// (web_runtime.js) writes those offsets here, innermost first, and the
// records are made from them in the layout the backtrace walk reads: the
// link to the caller's record, then the return address into the caller.
//
// Every walk ends at the program body, as it does where Exe_Entry calls the
// body with a nil frame link: the frame of CallProgramBody is the last one
// traced, and the body's record links to nil.
#pragma once

#include <cstdint>

#include "core/frame.h"

namespace platform::web {

inline constexpr int MaxTracedFrames = 260;  // a walk writes at most 257 lines

// Code offsets of the traced frames, innermost first, as the glue wrote them.
extern uint32_t TracedOffsets[MaxTracedFrames];

// The records of the first count traced frames but the last, whose offset
// is only the return address of the one before it; the record of the
// innermost frame comes back (a record with nil link and address when fewer
// than two frames were traced).
FramePointer MakeFrameRecords(int count);

}  // namespace platform::web
