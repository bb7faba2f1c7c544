// Processor fault interception: placeholder entry points that the program
// frame calls; the interception itself lands with its own change.
#include "core/faults.h"

uint8_t ExceptLevel = 0;
CodePointer ExceptEip[MaxExceptLevel];
uint8_t ExceptError[MaxExceptLevel];
bool ResetFPU[MaxExceptLevel];
bool SSESupport = false;

void Install_Exception_Handlers() {}
void Remove_Exception_Handlers() {}
void SysInitFPU() {}
void SysResetFPU() {}
void JumpToHandleErrorFrame() {}
bool Is_Prefetch(const void*) { return false; }
