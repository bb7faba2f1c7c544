// The frame records that the check entry points, RunError and a trap's
// raise start from on wasm.  They are remade at every raise; only the latest
// error's records are ever read.
#include "backends/web/frame_records.h"

#include <emscripten.h>

namespace platform::web {
namespace {

struct FrameRecord {
  FrameRecord* Link;
  CodePointer Address;
};
static_assert(sizeof(FrameRecord) == 2 * sizeof(void*), "the layout Get_Caller_Frame reads");

// Innermost first, so that each caller's record lies above its callee's,
// as the walk expects of a stack.
FrameRecord FrameRecords[MaxTracedFrames];

}  // namespace

uint32_t TracedOffsets[MaxTracedFrames];

FramePointer MakeFrameRecords(int count) {
  if (count > MaxTracedFrames) count = MaxTracedFrames;
  if (count < 2) {
    FrameRecords[0] = {nullptr, nullptr};
    return &FrameRecords[0];
  }
  for (int i = 0; i + 1 < count; ++i) {
    FrameRecords[i].Link = i + 2 < count ? &FrameRecords[i + 1] : nullptr;
    FrameRecords[i].Address = reinterpret_cast<CodePointer>(uintptr_t{TracedOffsets[i + 1]});
  }
  return &FrameRecords[0];
}

}  // namespace platform::web

// The walk goes up the records made from the engine's trace, which stand
// for the stack.
TStackSpan StackOfFrame(FramePointer) {
  return {reinterpret_cast<uintptr_t>(&platform::web::FrameRecords[0]),
          reinterpret_cast<uintptr_t>(&platform::web::FrameRecords[platform::web::MaxTracedFrames])};
}

// The glue traces the wasm frames of a stack trace taken here, from the
// given frame on (0 is the caller of this import), into TracedOffsets.
EM_JS(int, TraceWasmFrames, (uint32_t* offsets, int capacity, int skip), {
  return Module.traceWasmFrames(new Error().stack, offsets, capacity, skip);
});

// Its own frame is skipped: the first record is that of its caller.
[[gnu::noinline]] FramePointer FrameRecordOfCaller() {
  using namespace platform::web;
  return MakeFrameRecords(TraceWasmFrames(TracedOffsets, MaxTracedFrames, 1));
}
