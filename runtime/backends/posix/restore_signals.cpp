// The signals that end or stop the program while it owns the terminal.
// A terminating signal gives the terminal back, then ends the process the
// platform's way (killed by that signal); a stop gives it back for the time
// of the stop, and the continue takes it again.  Only async-signal-safe
// calls are made here.
#include "backends/posix/restore_signals.h"

#include <signal.h>

#include "core/console_backend.h"
#include "backends/posix/restore.h"

namespace platform::posix {
namespace {

constexpr int TerminatingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};

// The signal mask as it was before HoldRestoreSignals, while it holds.
sigset_t MaskBeforeHold;
bool SignalsHeld = false;

void Stop(int) {
  restore::SuspendTerminal();
  raise(SIGSTOP);
}

void Continue(int) { restore::ResumeTerminal(); }

// One request per signal: the handler goes in and the action it replaced
// comes back; a signal ignored when the program started (nohup, a
// background job of a shell without job control) is ignored again at once.
void Handle(int signal, void (*handler)(int), bool keepIgnored) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  struct sigaction old = {};
  sigaction(signal, &action, keepIgnored ? &old : nullptr);
  if (keepIgnored && old.sa_handler == SIG_IGN) sigaction(signal, &old, nullptr);
}

}  // namespace

void SetSignalAction(int signal, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

void EndBySignal(int signal) {
  restore::RestoreTerminalBeforeSignal();
  // Then gathered output (a transcript), within a bound of its own, so that
  // a reader that has stalled holds up neither the terminal nor the end.
  if (ConsoleOutputBackend* output = ActiveOutputBackend()) output->Leave();
  SetSignalAction(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
}

void HoldRestoreSignals() {
  if (SignalsHeld) return;
  sigset_t held;
  sigemptyset(&held);
  for (int s : TerminatingSignals) sigaddset(&held, s);
  sigaddset(&held, SIGTSTP);
  sigprocmask(SIG_BLOCK, &held, &MaskBeforeHold);
  SignalsHeld = true;
}

void InstallRestoreSignals() {
  // Held back while the handlers go in, too, so that an ignored one that
  // comes meanwhile never reaches a handler: it is dropped when ignored
  // again.
  HoldRestoreSignals();
  for (int s : TerminatingSignals) Handle(s, EndBySignal, true);
  Handle(SIGTSTP, Stop, true);
  sigprocmask(SIG_SETMASK, &MaskBeforeHold, nullptr);
  SignalsHeld = false;
  Handle(SIGCONT, Continue, false);
}

}  // namespace platform::posix

namespace platform {

void RestoreConsole() { posix::restore::RestoreTerminal(); }

}  // namespace platform
