// Start-up: Exe_Entry hands control to the program body, whose first
// statement runs the module table in order.  Nothing is written here.
#include "core/faults.h"
#include "core/frame.h"

bool IsConsole = false;
TEntryInformation EntryInformation = {};

void* StackTop = nullptr;
uintptr_t StackLength = 0;
void* StackBottom = nullptr;
void* StackGuardStart = nullptr;
uintptr_t StackGuardSize = 0;

void Exe_Entry(const TEntryInformation& info) {
  EntryInformation = info;
  Install_Exception_Handlers();
  CallProgramBody(EntryInformation.ProgramBody);
  System_Exit();  // a body that returns ends the process all the same
}

void InitializeUnits() {
  SSESupport = false;  // the core module establishes it again
  TInitFinalTable& table = *EntryInformation.InitFinalTable;
  for (int32_t i = 1; i <= table.TableCount; ++i) {
    if (TProcedure init = table.Procs[i - 1].InitProc) init();
    table.InitCount = i;
  }
  if (InitProc != nullptr) InitProc();
}
