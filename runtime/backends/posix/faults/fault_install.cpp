// Installing and removing the fault handler.  It runs on an alternate
// signal stack of its own, so that it also runs when the fault is a stack
// overflow; every signal is blocked while it runs.
#include <signal.h>

#include "core/faults.h"
#include "backends/posix/faults/fault_handler.h"
#include "backends/posix/faults/fault_stacks.h"

using namespace platform::posix::faults;

namespace {

// On ARM a breakpoint instruction (brk, bkpt) is a fault of its own, where
// x86-64 leaves int3 to the platform.
#if defined(__aarch64__) || defined(__arm__)
constexpr int FaultSignals[] = {SIGFPE, SIGSEGV, SIGBUS, SIGILL, SIGTRAP};
#else
constexpr int FaultSignals[] = {SIGFPE, SIGSEGV, SIGBUS, SIGILL};
#endif
constexpr int FaultSignalCount = sizeof FaultSignals / sizeof FaultSignals[0];
struct sigaction PreviousActions[FaultSignalCount];
bool Installed = false;

}  // namespace

void Install_Exception_Handlers() {
  SetUpFaultStacks();
  const TStackRange alternate = AlternateSignalStack();
  stack_t stack = {};
  stack.ss_sp = reinterpret_cast<void*>(alternate.Low);
  stack.ss_size = alternate.High - alternate.Low;
  // Without the alternate stack every fault but a stack overflow is still
  // intercepted; an overflow then ends the process the platform's way.
  const bool onOwnStack = sigaltstack(&stack, nullptr) == 0;
  struct sigaction action = {};
  action.sa_sigaction = syslinux_exception_handler;
  action.sa_flags = SA_SIGINFO | (onOwnStack ? SA_ONSTACK : 0);
  sigfillset(&action.sa_mask);
  for (int i = 0; i < FaultSignalCount; ++i) sigaction(FaultSignals[i], &action, &PreviousActions[i]);
  Installed = true;
}

void Remove_Exception_Handlers() {
  if (!Installed) return;
  for (int i = 0; i < FaultSignalCount; ++i) sigaction(FaultSignals[i], &PreviousActions[i], nullptr);
  Installed = false;
}
