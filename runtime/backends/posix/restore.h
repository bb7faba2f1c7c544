// Leaving the terminal as it was found.  Every change made to the terminal
// registers its undo here at the moment it is made; RestoreTerminal undoes
// them all, newest first, with async-signal-safe calls only, so that it may
// run on every way out: normal exit, run-time error, a terminating signal
// and a fatal fault.  A stop from outside undoes the changes for the time
// of the stop, and the continue puts them back.  The state is the terminal
// device's (terminal_device.h).
#pragma once

#include <termios.h>

#include <cstdint>

namespace platform::posix::restore {

// How long the way out waits for a terminal that takes no output, and for
// the answers still due from one that takes it.
inline constexpr uint32_t LeaveOutputMs = 100;
inline constexpr int AnswerWaitMs = 1000;

// Sends `on` now (and again after a stop); `off` is sent on restore.
// Either may be nullptr.  The strings must live for the whole run.
void SetMode(const char* on, const char* off);
// The same, for a caller that sends `on` itself, with other bytes of its
// own: true when the mode is kept (and `on` is then to be sent), false
// when nothing is sent to the terminal.
bool KeepMode(const char* on, const char* off);

// Applies `raw` to the device, keeping `original` for the restore.
bool SetTermios(const termios& original, const termios& raw);

// Whether the terminal still has changes of ours.
bool Changed();

// The program is on its way out: from now on output is waited for only a
// bounded time (LeaveOutputMs in all), and a failed write ends nothing.
void BeginLeaving();
// Output that goes elsewhere once the terminal is given back (a transcript
// at a terminating signal) is waited for LeaveOutputMs more from now.
void BoundWaitsFromNow();

// Undoes every change once (later calls do nothing).  The keys that signal
// (Ctrl+C, Ctrl+\, Ctrl+Z) are blocked first: typed while the terminal is
// given back, they must not end or stop the exiting process.  The answers
// the terminal may still send are drained (DA1 asked, read until its
// answer and every one still due have come, and whatever follows at once,
// within AnswerWaitMs) so that they are not echoed nor land at the shell's
// prompt; a terminal that has answered nothing is not waited for (what it
// has sent already is read and dropped).  A terminal that takes no output
// gets what it takes within LeaveOutputMs, and no query.
void RestoreTerminal();
// The same on the way to ending by a signal: the answers are waited for
// only within LeaveOutputMs of the start of the way out, so that the
// signal ends the program within that time whatever the terminal does.
void RestoreTerminalBeforeSignal();

// For SIGTSTP and SIGCONT: undo for the time of a stop, and apply again;
// the screen is drawn again (Terminal.resumed) at the next send of the
// drawing outside the signal handler.  A terminal that takes no output
// holds either up LeaveOutputMs at most.
void SuspendTerminal();
void ResumeTerminal();

}  // namespace platform::posix::restore
