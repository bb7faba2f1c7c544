// Processor fault interception: the fault bookkeeping shared by the
// platforms.  The interception itself is each platform's (posix/, win32/).
#include "core/faults.h"

uint8_t ExceptLevel = 0;
CodePointer ExceptEip[MaxExceptLevel];
uint8_t ExceptError[MaxExceptLevel];
bool ResetFPU[MaxExceptLevel];
bool SSESupport = false;
