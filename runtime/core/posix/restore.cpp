#include "core/posix/restore.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include "core/terminal/sequences.h"

namespace platform::restore {
namespace {

struct Mode {
  const char* on;
  const char* off;
};

constexpr int MaxModes = 16;
constexpr int DrainMs = 200;
constexpr int AnsweringDrainMs = 1000;

int DeviceFd = -1;
int DeviceOutFd = -1;
Mode Modes[MaxModes];
int ModeCount = 0;
termios Original;
termios Raw;
bool HaveTermios = false;
// Whether the terminal answered DA1 at start-up, and how many DA1 answers
// may still be on their way from then.
bool Answers = false;
int AnswersDue = 0;
// Set once the changes are undone for good; read in signal handlers.
volatile sig_atomic_t Restored = 0;
volatile sig_atomic_t Suspended = 0;

unsigned long Length(const char* s) {
  unsigned long n = 0;
  while (s[n] != '\0') ++n;
  return n;
}

long NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

// Sends every undo, newest first, in one write.
void SendUndo() {
  char bytes[256];
  unsigned long n = 0;
  for (int i = ModeCount - 1; i >= 0; --i) {
    if (Modes[i].off == nullptr) continue;
    unsigned long len = Length(Modes[i].off);
    if (n + len > sizeof bytes) break;
    for (unsigned long k = 0; k < len; ++k) bytes[n++] = Modes[i].off[k];
  }
  if (n > 0) WriteAll(DeviceOutFd, bytes, n);
}

void SendModes() {
  char bytes[256];
  unsigned long n = 0;
  for (int i = 0; i < ModeCount; ++i) {
    if (Modes[i].on == nullptr) continue;
    unsigned long len = Length(Modes[i].on);
    if (n + len > sizeof bytes) break;
    for (unsigned long k = 0; k < len; ++k) bytes[n++] = Modes[i].on[k];
  }
  if (n > 0) WriteAll(DeviceOutFd, bytes, n);
}

// Asks for the primary device attributes and reads until the answer
// (CSI ? ... c), and every earlier one still due, has come, the time is up
// or the terminal is gone.  Whatever else arrives meanwhile (late answers,
// keys typed at the end) is dropped.
void DrainAnswers() {
  if (!HaveTermios) return;  // without raw input the answer would be echoed
  if (!WriteAll(DeviceOutFd, seq::DeviceAttributesQuery, Length(seq::DeviceAttributesQuery))) return;
  int due = AnswersDue + 1;
  enum { Ground, Escape, Csi, Private } state = Ground;
  const long end = NowMs() + (Answers ? AnsweringDrainMs : DrainMs);
  for (;;) {
    long left = end - NowMs();
    if (left <= 0) return;
    pollfd p{DeviceFd, POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (p.revents & POLLIN) == 0) return;
    char bytes[64];
    ssize_t got = read(DeviceFd, bytes, sizeof bytes);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    for (ssize_t i = 0; i < got; ++i) {
      char c = bytes[i];
      if (c == '\x1b') {
        state = Escape;
      } else if (state == Escape) {
        state = c == '[' ? Csi : Ground;
      } else if (state == Csi) {
        state = c == '?' ? Private : Ground;
      } else if (state == Private) {
        if (c == 'c' && --due == 0) return;
        if (c == 'c') state = Ground;
        if (!((c >= '0' && c <= '9') || c == ';')) state = Ground;
      }
    }
  }
}

}  // namespace

bool WriteAll(int fd, const char* bytes, unsigned long count) {
  while (count > 0) {
    ssize_t n = write(fd, bytes, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, 1000) <= 0) return false;
        continue;
      }
      return false;
    }
    if (n == 0) return false;
    bytes += n;
    count -= static_cast<unsigned long>(n);
  }
  return true;
}

void SetDevice(int readFd, int writeFd) {
  DeviceFd = readFd;
  DeviceOutFd = writeFd;
}
int Device() { return DeviceFd; }
int DeviceOutput() { return DeviceOutFd; }

void SetMode(const char* on, const char* off) {
  if (ModeCount == MaxModes || DeviceFd < 0) return;
  Modes[ModeCount++] = Mode{on, off};
  if (on != nullptr) WriteAll(DeviceOutFd, on, Length(on));
}

bool SetTermios(const termios& original, const termios& raw) {
  if (DeviceFd < 0) return false;
  Original = original;
  Raw = raw;
  HaveTermios = true;
  return tcsetattr(DeviceFd, TCSANOW, &Raw) == 0;
}

void NoteStartupAnswer(bool answered) {
  Answers = answered;
  AnswersDue = answered ? 0 : 1;
}

bool Changed() { return DeviceFd >= 0 && Restored == 0 && (HaveTermios || ModeCount > 0); }

void RestoreTerminal() {
  if (DeviceFd < 0 || Restored != 0) return;
  Restored = 1;
  if (Suspended == 0) {
    SendUndo();
    DrainAnswers();
  }
  if (HaveTermios) tcsetattr(DeviceFd, TCSANOW, &Original);
}

void SuspendTerminal() {
  if (DeviceFd < 0 || Restored != 0 || Suspended != 0) return;
  Suspended = 1;
  SendUndo();
  if (HaveTermios) tcsetattr(DeviceFd, TCSANOW, &Original);
}

void ResumeTerminal() {
  if (DeviceFd < 0 || Restored != 0) return;
  // Whatever the shell did meanwhile (and even when the stop came without
  // a chance to undo), the modes are ours again; what was found at start-up
  // stays what the restore gives back.
  Suspended = 0;
  if (HaveTermios) tcsetattr(DeviceFd, TCSANOW, &Raw);
  SendModes();
}

}  // namespace platform::restore
