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

// What start-up learnt of the terminal's answers to DA1: `answered` when
// its answer came; otherwise that answer may still be on its way, and the
// drain at exit waits for it as well as for its own.
void NoteStartupAnswer(bool answered);

// Whether the terminal still has changes of ours.
bool Changed();

// Undoes every change once (later calls do nothing).  The answers the
// terminal may still send are drained first (DA1 asked, read until its
// answer, and any still due from start-up, have come) so that they are not
// echoed nor land at the shell's prompt.  The wait ends after about 200 ms
// for a terminal that has not answered yet, and after a second for one that
// has (its answer is sure to come; a slow link may take that long).
void RestoreTerminal();

// For SIGTSTP and SIGCONT: undo for the time of a stop, and apply again.
void SuspendTerminal();
void ResumeTerminal();

// Writes all bytes to a descriptor, continuing after EINTR and partial
// writes; async-signal-safe.  False if the device took no more.
bool WriteAll(int fd, const char* bytes, unsigned long count);

}  // namespace platform::restore
