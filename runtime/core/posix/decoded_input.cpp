#include "core/posix/decoded_input.h"

#include <poll.h>

#include "core/console_backend.h"
#include "core/posix/terminal_device.h"

namespace platform {

bool PopKeyEvent(KeyDecoder& decoder, INPUT_RECORD* record) {
  if (record == nullptr) return false;
  KEY_EVENT_RECORD key;
  if (!decoder.Pop(&key)) return false;
  record->EventType = KEY_EVENT;
  record->KeyEvent = key;
  return true;
}

void WaitForKeyBytes(int fd, const KeyDecoder& decoder, bool ended) {
  if (ConsoleOutputBackend* output = ActiveOutputBackend()) output->FlushPending();
  if (decoder.Count() > 0 || ended) return;
  int timeout = -1;  // until a byte comes
  uint32_t deadline = 0;
  if (decoder.Holding(&deadline)) {
    const int32_t left = static_cast<int32_t>(deadline - terminal::NowMs());
    timeout = left > 0 ? left : 0;
  }
  pollfd p{fd, POLLIN, 0};
  poll(&p, 1, timeout);
}

}  // namespace platform
