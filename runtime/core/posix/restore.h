// Leaving the terminal as it was found.  Every change made to the terminal
// registers its undo here at the moment it is made; RestoreTerminal undoes
// them all, newest first, with async-signal-safe calls only, so that it may
// run on every way out: normal exit, run-time error, a terminating signal
// and a fatal fault.  A stop from outside undoes the changes for the time
// of the stop, and the continue puts them back.
#pragma once

#include <termios.h>

namespace platform::restore {

// The terminal's descriptors: termios and answers on `readFd`, modes and
// queries sent on `writeFd` (the same terminal).
void SetDevice(int readFd, int writeFd);
int Device();       // for termios and reading answers
int DeviceOutput();  // for sending modes and queries

// Sends `on` now (and again after a stop); `off` is sent on restore.
// Either may be nullptr.  The strings must live for the whole run.
void SetMode(const char* on, const char* off);

// Applies `raw` to the device, keeping `original` for the restore.
bool SetTermios(const termios& original, const termios& raw);

// Whether the terminal still has changes of ours.
bool Changed();

// Undoes every change once (later calls do nothing).  The answers the
// terminal may still send are drained first (DA1 asked, read until its
// answer or about 200 ms) so that they do not land at the shell's prompt.
void RestoreTerminal();

// For SIGTSTP and SIGCONT: undo for the time of a stop, and apply again.
void SuspendTerminal();
void ResumeTerminal();

// Writes all bytes to a descriptor, continuing after EINTR and partial
// writes; async-signal-safe.  False if the device took no more.
bool WriteAll(int fd, const char* bytes, unsigned long count);

}  // namespace platform::restore
