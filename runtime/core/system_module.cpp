// Entries 1 to 3 of the standard module table: the core module, the
// resource module and the resource-string module.
#include "core/faults.h"
#include "core/frame.h"
#include "core/handleio.h"
#include "core/platform.h"

void* ModuleHandle = nullptr;
uint32_t ProcessId = 0;

// The steps of the core module in their order.  The start-up information,
// the memory manager, the thread and string services and the command line
// need nothing here: no program reads them, nothing allocates, no second
// thread starts.
void InitSystemModule() {
  SysResetFPU();
  SysInitFPU();
  ModuleHandle = platform::GetModuleHandleA(nullptr);
  StackLength = StackReserve;
  StackBottom = static_cast<char*>(StackTop) - StackLength;
  ExceptLevel = 0;
  SysInitFPU();
  platform::InitConsolePlatform();
  SysInitStdIO();
  InOutRes = 0;
  ProcessId = platform::GetCurrentProcessId();
  Errno = 0;
}

// Resource access needs nothing installed: the programs carry no resources.
void InitResourceModule() {}

// There are no resource-string tables to release.
void FinalizeResourceStringModule() {}
