#include "core/posix/terminal_input.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>

#include "core/posix/restore.h"
#include "core/posix/terminal_device.h"

namespace platform {

void TerminalInput::Start(int fd, uint8_t eraseCharacter, int interruptCharacter) {
  fd_ = fd;
  KeyDecoderOptions options;
  options.eraseCharacter = eraseCharacter;
  options.interruptCharacter = interruptCharacter;
  decoder_ = KeyDecoder(options);
}

void TerminalInput::Take() {
  if (!gone_ && !terminal::ReadInto(fd_, decoder_)) gone_ = true;
  decoder_.Tick(terminal::NowMs());
  if (gone_) decoder_.Finish();
  // Ctrl+C that the keyboard protocol sent as a sequence interrupts as the
  // terminal's own interrupt character does.
  if (decoder_.TakeInterrupt()) raise(SIGINT);
}

uint32_t TerminalInput::PendingEvents() {
  Take();
  // A terminal that is gone sends nothing more: the program ends as when
  // its console is closed.
  if (gone_ && decoder_.Count() == 0) ExitProcess(0);
  return static_cast<uint32_t>(decoder_.Count());
}

bool TerminalInput::ReadEvent(INPUT_RECORD* record) {
  if (record == nullptr) return false;
  KEY_EVENT_RECORD key;
  if (!decoder_.Pop(&key)) return false;
  record->EventType = KEY_EVENT;
  record->KeyEvent = key;
  return true;
}

void TerminalInput::Wait(uint32_t) {
  if (ConsoleOutputBackend* output = ActiveOutputBackend()) output->FlushPending();
  if (decoder_.Count() > 0 || gone_) return;
  int timeout = -1;  // until a byte comes
  uint32_t deadline = 0;
  if (decoder_.Holding(&deadline)) {
    const int32_t left = static_cast<int32_t>(deadline - terminal::NowMs());
    timeout = left > 0 ? left : 0;
  }
  pollfd p{fd_, POLLIN, 0};
  poll(&p, 1, timeout);  // EINTR (a signal came) ends the wait as well
}

void TerminalInput::TakeInterrupt() {
  if (!gone_ && !terminal::ReadInto(fd_, decoder_)) gone_ = true;
  if (decoder_.TakeInterrupt()) raise(SIGINT);
}

void TerminalInput::Restore() { restore::RestoreTerminal(); }

}  // namespace platform
