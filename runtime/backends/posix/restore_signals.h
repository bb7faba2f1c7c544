// Handlers that give the terminal back when a signal ends or stops the
// program, and take it again when it continues.
#pragma once

namespace platform::posix {

// Holds the signals the handlers are for back from before the terminal is
// changed until InstallRestoreSignals has set the handlers: one that comes
// meanwhile reaches its handler then, and the terminal is given back.
void HoldRestoreSignals();
// Sets the handlers (holding the signals back first, unless held already)
// and lets the held signals through.
void InstallRestoreSignals();

// The signal's action from now on (SIG_DFL, SIG_IGN or a handler), with no
// flags and no signal blocked while it runs.
void SetSignalAction(int signal, void (*action)(int));

// Gives the terminal back and sends what the output backend still
// gathers, then raises the signal with its default action and unblocked:
// the program ends as the signal ends a program that does not handle it.
void EndBySignal(int signal);

}  // namespace platform::posix
