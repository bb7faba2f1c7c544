// The handler of the processor fault signals (SIGFPE, SIGSEGV, SIGBUS,
// SIGILL), installed by Install_Exception_Handlers on the alternate signal
// stack.
#pragma once

#include <signal.h>

extern "C" void syslinux_x86_64_exception_handler(int signal, siginfo_t* info, void* context);

// Leaves the fault to the platform's default handling: the terminal is given
// back, and the process ends killed by the signal, without a report.
void LeaveFaultToPlatform(int signal);
