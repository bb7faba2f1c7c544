// Console input events from a terminal: the bytes it sends, decoded into
// key events.  Counting the waiting events never blocks; the wait between
// two polls sleeps until input can be read or a held ESC is due, with no
// periodic wake-ups.
#pragma once

#include <cstdint>

#include "core/console_backend.h"
#include "core/terminal/key_decoder.h"

namespace platform {

class TerminalInput final : public ConsoleInputBackend {
 public:
  void Start(int fd, uint8_t eraseCharacter, int interruptCharacter);
  KeyDecoder& Decoder() { return decoder_; }

  uint32_t PendingEvents() override;
  bool ReadEvent(INPUT_RECORD* record) override;
  void Wait(uint32_t milliseconds) override;
  void Restore() override;
  // Reads what the terminal has sent meanwhile, without waiting, so that
  // Ctrl+C that the keyboard protocol sends as a sequence interrupts even
  // while the program is not asking for keys.  The keys stay in order.
  void TakeInterrupt();

 private:
  void Take();

  int fd_ = 0;
  bool gone_ = false;  // the terminal hung up: no event can come any more
  KeyDecoder decoder_;
};

}  // namespace platform
