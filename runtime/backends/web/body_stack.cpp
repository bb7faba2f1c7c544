// The call of the program body on wasm.  The body runs on the module's own
// stack (its 16 MiB are the link's stack size); the glue notes this routine
// as the one whose call of the body ends every backtrace, since wasm code
// has no frame pointer to clear.
#include <emscripten.h>

#include "core/frame.h"

EM_JS(void, NoteBodyCaller, (), { Module.noteBodyCaller(new Error().stack); });

[[gnu::noinline]] void CallProgramBody(TProcedure body) {
  StackTop = __builtin_frame_address(0);
  NoteBodyCaller();
  body();
}
