#include "backends/posix/restore.h"

#include <signal.h>

#include <cstring>

#include "backends/posix/monotonic_clock.h"
#include "backends/posix/terminal_device.h"
#include "terminal/sequences.h"

namespace platform::posix::restore {
namespace {

// After the answers that are due, what the terminal sends within
// AnswerQuietMs of the last byte still belongs to them (a terminal that
// answers twice), for at most AnswerTailMs.
constexpr int AnswerQuietMs = 30;
constexpr uint32_t AnswerTailMs = 100;

// Sends every `off` (undo, newest first) or every `on`, in one write;
// false when it could not all go out (in time, on the way out).  (strlen
// is async-signal-safe, as every call of the restore must be.)
bool SendModes(bool undo) {
  if (Terminal.outputFd < 0) return true;
  char bytes[256];
  unsigned long n = 0;
  for (int k = 0; k < Terminal.modeCount; ++k) {
    const TerminalDevice::Mode& mode = Terminal.modes[undo ? Terminal.modeCount - 1 - k : k];
    const char* text = undo ? mode.off : mode.on;
    if (text == nullptr) continue;
    const unsigned long len = std::strlen(text);
    if (n + len > sizeof bytes) break;
    for (unsigned long i = 0; i < len; ++i) bytes[n++] = text[i];
  }
  return n == 0 || device::WriteAll(Terminal.outputFd, bytes, n) == 0;
}

// What arrives while the exit drains: the answers still due, with the
// DA1 queries noted in its record; the keys typed meanwhile are dropped.
// Static storage: the drain may run in a signal handler.
terminal::KeyDecoder DrainDecoder;

bool TakeDueAnswers(void*, const char* bytes, long count) {
  DrainDecoder.Feed(bytes, static_cast<size_t>(count), NowMs());
  KEY_EVENT_RECORD dropped;
  while (DrainDecoder.Pop(&dropped)) {
  }
  return DrainDecoder.Outstanding(terminal::Query::DeviceAttributes) == 0;
}

bool AnyBytes(void*, const char*, long) { return true; }

// A terminal that has answered nothing is asked nothing more and not
// waited for; what has arrived already (an answer later than the start-up
// wait, keys typed) is read and dropped.
void DropWhatHasCome() {
  for (int reads = 0; reads < 64; ++reads) {
    if (device::WaitReadable(Terminal.answerFd, 0) != device::Readiness::Readable) return;
    char bytes[256];
    if (device::ReadOnce(Terminal.answerFd, bytes, sizeof bytes) <= 0) return;
  }
}

// Takes what the terminal has sent and nobody read (answers that came
// after the program last read its input, or where it never reads it): a
// DA1 answer among them that no query is due for shows a terminal that
// answers twice.  A bounded number of reads that do not wait.
void TakeWhatIsThere() {
  for (int reads = 0; reads < 16; ++reads) {
    if (device::WaitReadable(Terminal.answerFd, 0) != device::Readiness::Readable) return;
    char bytes[64];
    const long got = device::ReadOnce(Terminal.answerFd, bytes, sizeof bytes);
    if (got <= 0) return;
    TakeDueAnswers(nullptr, bytes, got);
  }
}

// Asks for the primary device attributes and reads until the answer, and
// every earlier one still due, has come (each twice from a terminal seen
// to answer twice), then while more follows at once; within waitMs, and a
// terminal that is gone ends it.  Whatever else arrives meanwhile (late
// answers, keys typed at the end) is dropped.
void DrainAnswers(int32_t waitMs) {
  if (!device::CanAsk()) return;  // without raw input the answer would be echoed
  if (!Terminal.answered) {
    DropWhatHasCome();
    return;
  }
  if (waitMs <= 0) return;
  // The answers due to earlier queries (each twice from a terminal seen to
  // answer twice), then what has come of them already.
  const int copies = Terminal.answersTwice ? 2 : 1;
  for (int due = copies * Terminal.answersDue; due > 0; --due) {
    DrainDecoder.NoteQuerySent(terminal::Query::DeviceAttributes);
  }
  TakeWhatIsThere();
  const char* query = terminal::seq::DeviceAttributesQuery;
  if (device::WriteAll(Terminal.outputFd, query, std::strlen(query)) != 0) return;
  const int answers = Terminal.answersTwice || DrainDecoder.AnswersTwice() ? 2 : 1;
  for (int due = answers; due > 0; --due) DrainDecoder.NoteQuerySent(terminal::Query::DeviceAttributes);
  const uint32_t end = NowMs() + static_cast<uint32_t>(waitMs);
  if (!device::ReadUntil(Terminal.answerFd, waitMs, TakeDueAnswers, nullptr)) return;
  const int32_t left = MsUntil(end);
  const int32_t tail = left < static_cast<int32_t>(AnswerTailMs) ? left : static_cast<int32_t>(AnswerTailMs);
  const uint32_t tailEnd = NowMs() + static_cast<uint32_t>(tail);
  while (MsUntil(tailEnd) > 0) {
    const int32_t quiet = MsUntil(tailEnd) < AnswerQuietMs ? MsUntil(tailEnd) : AnswerQuietMs;
    if (quiet <= 0 || !device::ReadUntil(Terminal.answerFd, quiet, AnyBytes, nullptr)) break;
  }
}

// The keys a terminal turns into signals, once its modes are its own again.
void BlockKeySignals() {
  sigset_t keys;
  sigemptyset(&keys);
  sigaddset(&keys, SIGINT);
  sigaddset(&keys, SIGQUIT);
  sigaddset(&keys, SIGTSTP);
  sigprocmask(SIG_BLOCK, &keys, nullptr);
}

}  // namespace

bool KeepMode(const char* on, const char* off) {
  if (Terminal.modeCount == TerminalDevice::MaxModes || Terminal.outputFd < 0) return false;
  Terminal.modes[Terminal.modeCount++] = TerminalDevice::Mode{on, off};
  return true;
}

void SetMode(const char* on, const char* off) {
  if (KeepMode(on, off) && on != nullptr) device::WriteAll(Terminal.outputFd, on, std::strlen(on));
}

bool SetTermios(const termios& original, const termios& raw) {
  if (Terminal.fd < 0) return false;
  Terminal.original = original;
  Terminal.raw = raw;
  Terminal.haveTermios = true;
  return tcsetattr(Terminal.fd, TCSANOW, &Terminal.raw) == 0;
}

bool Changed() {
  return Terminal.fd >= 0 && Terminal.restored == 0 && (Terminal.haveTermios || Terminal.modeCount > 0);
}

void BeginLeaving() {
  if (Terminal.leaving == TerminalDevice::Restoring) return;
  Terminal.leaveDeadlineMs = NowMs() + LeaveOutputMs;
  Terminal.leaving = TerminalDevice::Restoring;
}

void BoundWaitsFromNow() {
  Terminal.leaveDeadlineMs = NowMs() + LeaveOutputMs;
  Terminal.leaving = TerminalDevice::Restoring;
}

namespace {

// The steps of the restore, in order.  Each is marked begun before it
// runs: a run-time error or fault inside one ends the program through the
// restore again, which goes on with the next step, so that nothing is left
// undone and nothing that failed is tried twice.  A terminating signal
// that comes meanwhile does the same in its handler.
enum RestoreStep : int { BlockKeys, UndoModes, Drain, GiveTermiosBack, RestoreDone };
volatile sig_atomic_t NextRestoreStep = BlockKeys;
// The modes' undo could not go out in time: the terminal takes no output,
// and no answer is waited for.
volatile sig_atomic_t ModesStuck = 0;

void Restore(bool beforeSignal) {
  BeginLeaving();
  if (Terminal.fd < 0) return;
  Terminal.restored = 1;
  while (NextRestoreStep < RestoreDone) {
    const int step = NextRestoreStep;
    NextRestoreStep = step + 1;
    switch (step) {
      case BlockKeys:
        BlockKeySignals();
        break;
      case UndoModes:
        if (Terminal.suspended == 0 && !SendModes(true)) ModesStuck = 1;
        break;
      case Drain:
        // A signal's ending waits for answers only within the time the
        // way out gives output; any other exit up to AnswerWaitMs.
        if (Terminal.suspended == 0 && ModesStuck == 0) {
          DrainAnswers(beforeSignal ? MsUntil(Terminal.leaveDeadlineMs) : static_cast<int32_t>(AnswerWaitMs));
        }
        break;
      case GiveTermiosBack:
        if (Terminal.haveTermios) tcsetattr(Terminal.fd, TCSANOW, &Terminal.original);
        break;
    }
  }
}

}  // namespace

void RestoreTerminal() { Restore(false); }

void RestoreTerminalBeforeSignal() { Restore(true); }

namespace {

// The modes of a stop or a continue, sent from their signal handlers with
// every signal blocked: a terminal that takes no output gets LeaveOutputMs
// for them, so that it holds up neither the stop nor a signal after it.
void SendModesBounded(bool undo) {
  const sig_atomic_t leaving = Terminal.leaving;
  const uint32_t deadline = Terminal.leaveDeadlineMs;
  BoundWaitsFromNow();
  SendModes(undo);
  Terminal.leaveDeadlineMs = deadline;
  Terminal.leaving = leaving;
}

}  // namespace

void SuspendTerminal() {
  if (Terminal.fd < 0 || Terminal.restored != 0 || Terminal.suspended != 0) return;
  Terminal.suspended = 1;
  SendModesBounded(true);
  if (Terminal.haveTermios) tcsetattr(Terminal.fd, TCSANOW, &Terminal.original);
}

void ResumeTerminal() {
  if (Terminal.fd < 0 || Terminal.restored != 0) return;
  // Whatever the shell did meanwhile (and even when the stop came without
  // a chance to undo), the modes are ours again; what was found at start-up
  // stays what the restore gives back.
  Terminal.suspended = 0;
  if (Terminal.haveTermios) tcsetattr(Terminal.fd, TCSANOW, &Terminal.raw);
  SendModesBounded(false);
  Terminal.resumed = 1;
}

}  // namespace platform::posix::restore
