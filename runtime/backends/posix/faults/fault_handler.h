// The handler of the processor fault signals (SIGFPE, SIGSEGV, SIGBUS,
// SIGILL, and on ARM SIGTRAP), installed by Install_Exception_Handlers on
// the alternate signal stack.
#pragma once

#include <signal.h>

extern "C" void syslinux_exception_handler(int signal, siginfo_t* info, void* context);
