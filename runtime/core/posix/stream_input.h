// Standard input redirected from a pipe or file: each byte is a key press,
// decoded as on a terminal, with LF, CR and CR LF each one Enter.  At the end
// of input no key can come any more, and the program ends at once as when
// its console is closed: exit status 0, no report.
#pragma once

#include <cstdint>

#include "core/console_backend.h"
#include "core/terminal/key_decoder.h"

namespace platform {

class StreamInput final : public ConsoleInputBackend {
 public:
  void Start(int fd);

  uint32_t PendingEvents() override;
  bool ReadEvent(INPUT_RECORD* record) override;
  void Wait(uint32_t milliseconds) override;

 private:
  void Take();

  int fd_ = 0;
  bool ended_ = false;
  KeyDecoder decoder_;
};

}  // namespace platform
