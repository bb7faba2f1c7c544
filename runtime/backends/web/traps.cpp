// Trap interception on wasm.  A trap unwinds every wasm frame and reaches the
// runtime's glue as the engine's error; the glue names the trap, traces the
// error's stack into the frame records and calls RaiseTrap.  That is the
// resumption point: memory and the module's state are intact, so the
// program ends through its own exit sequence with the run-time error of the
// trap, reported at the trap's code offset.
//
// The floating-point environment has nothing to set on wasm, whose
// arithmetic never traps on floating-point conditions, and there is no
// prefetch instruction.
#include <emscripten.h>

#include "core/faults.h"
#include "backends/web/frame_records.h"
#include "backends/web/trap_table.h"

namespace {

bool TrapsIntercepted = false;   // between Exe_Entry and System_Exit
FramePointer TrapFrame = nullptr;  // the records of the trapped stack

}  // namespace

void Install_Exception_Handlers() { TrapsIntercepted = true; }

void Remove_Exception_Handlers() { TrapsIntercepted = false; }

void SysInitFPU() {}

void SysResetFPU() {}

bool Is_Prefetch(const void*) { return false; }

void JumpToHandleErrorFrame() { RaiseDivertedFault(TrapFrame); }

// Called by the glue with the trap and the number of frames it traced into
// TracedOffsets, innermost first (the trapping routine at the trap's offset).
// Returns false, raising nothing, for a trap the runtime does not take: after
// System_Exit or with 16 diverted faults pending; the page then shows the
// engine's error as it is.
extern "C" EMSCRIPTEN_KEEPALIVE int RaiseTrap(int trap, int traced) {
  using namespace platform::web;
  if (!TrapsIntercepted || ExceptLevel >= MaxExceptLevel || traced < 1) return 0;
  const TrapRow row = MapTrap(static_cast<Trap>(trap));
  ExceptEip[ExceptLevel] = reinterpret_cast<CodePointer>(uintptr_t{TracedOffsets[0]});
  ExceptError[ExceptLevel] = row.Error;
  ResetFPU[ExceptLevel] = row.Reset;
  ++ExceptLevel;
  TrapFrame = MakeFrameRecords(traced);
  // The trap unwound the backtrace walk's frames too, if it was running.
  ActiveProtectedRegion = nullptr;
  JumpToHandleErrorFrame();
  return 1;
}

// Where the glue traces a trap's stack.
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t* TraceBuffer() { return platform::web::TracedOffsets; }
