#include "core/posix/terminal_input.h"

#include <errno.h>
#include <signal.h>

#include "core/posix/restore.h"
#include "core/posix/decoded_input.h"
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

bool TerminalInput::ReadEvent(INPUT_RECORD* record) { return PopKeyEvent(decoder_, record); }

void TerminalInput::Wait(uint32_t) { WaitForKeyBytes(fd_, decoder_, gone_); }

void TerminalInput::TakeInterrupt() {
  if (!gone_ && !terminal::ReadInto(fd_, decoder_)) gone_ = true;
  if (decoder_.TakeInterrupt()) raise(SIGINT);
}

void TerminalInput::Restore() { restore::RestoreTerminal(); }

}  // namespace platform
