#include "core/posix/stream_input.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "core/posix/terminal_device.h"

namespace platform {

void StreamInput::Start(int fd) {
  fd_ = fd;
  KeyDecoderOptions options;
  options.eraseCharacter = 0x08;  // a BS byte is Backspace, DEL the other
  options.lineEndsAreEnter = true;
  decoder_ = KeyDecoder(options);
}

void StreamInput::Take() {
  while (!ended_ && decoder_.Room() >= 8) {
    pollfd p{fd_, POLLIN, 0};
    int ready = poll(&p, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char bytes[64];
    size_t room = static_cast<size_t>(decoder_.Room() / 2);
    ssize_t got = read(fd_, bytes, room < sizeof bytes ? room : sizeof bytes);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) break;
    if (got <= 0) {
      ended_ = true;  // end of input, or input that cannot be read
      decoder_.Finish();
      break;
    }
    decoder_.Feed(bytes, static_cast<size_t>(got), terminal::NowMs());
  }
  decoder_.Tick(terminal::NowMs());
}

uint32_t StreamInput::PendingEvents() {
  Take();
  if (ended_ && decoder_.Count() == 0) ExitProcess(0);
  return static_cast<uint32_t>(decoder_.Count());
}

bool StreamInput::ReadEvent(INPUT_RECORD* record) {
  if (record == nullptr) return false;
  KEY_EVENT_RECORD key;
  if (!decoder_.Pop(&key)) return false;
  record->EventType = KEY_EVENT;
  record->KeyEvent = key;
  return true;
}

void StreamInput::Wait(uint32_t) {
  if (ConsoleOutputBackend* output = ActiveOutputBackend()) output->FlushPending();
  if (decoder_.Count() > 0 || ended_) return;
  int timeout = -1;
  uint32_t deadline = 0;
  if (decoder_.Holding(&deadline)) {
    const int32_t left = static_cast<int32_t>(deadline - terminal::NowMs());
    timeout = left > 0 ? left : 0;
  }
  pollfd p{fd_, POLLIN, 0};
  poll(&p, 1, timeout);
}

}  // namespace platform
