// What the process entry point hands to Exe_Entry: the executable's own
// module table and program body.  Kept apart so that code linking the
// runtime without a program body (unit tests) never needs either.
#include "core/frame.h"

static void DoNothing() {}

void SetupEntryInformation(TEntryInformation& info) {
  info.InitFinalTable = &INITFINAL;
  info.ThreadVarTables = nullptr;
  info.ExitRoutine = DoNothing;
  info.ProgramBody = ProgramBody;
  info.Flags = 0;
}
