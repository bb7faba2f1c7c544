// Processor fault interception on POSIX: placeholder entry points that the
// program frame calls; the interception itself lands with its own change.
#include "core/faults.h"

void Install_Exception_Handlers() {}
void Remove_Exception_Handlers() {}
void SysInitFPU() {}
void SysResetFPU() {}
void JumpToHandleErrorFrame() {}
bool Is_Prefetch(const void*) { return false; }
