/*
 * Turns bytes from a descriptor into key events: PendingEvents pulls whatever is ready through the
 * decoder without blocking, and ReadEvent pops from that same decoder. Start comes first, since it
 * replaces the decoder.
 */
#include "core/posix/stream_input.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "core/posix/decoded_input.h"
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
    // Half the free room leaves two places for each byte: room 8 reads at most 4 bytes, room 200
    // stops at the buffer's 64.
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
  // Keys decoded before the end are still delivered; the process exits only once the queue is
  // empty.
  if (ended_ && decoder_.Count() == 0) ExitProcess(0);
  return static_cast<uint32_t>(decoder_.Count());
}

bool StreamInput::ReadEvent(INPUT_RECORD* record) { return PopKeyEvent(decoder_, record); }

void StreamInput::Wait(uint32_t) { WaitForKeyBytes(fd_, decoder_, ended_); }

}  // namespace platform
