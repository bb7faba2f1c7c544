#include "backends/posix/decoded_input.h"

#include <sys/ioctl.h>
#include <time.h>

#include <cstring>

#include "core/key_path.h"
#include "backends/posix/monotonic_clock.h"
#include "backends/posix/terminal_device.h"

namespace platform::posix {
namespace {

constexpr int EventsPerByte = terminal::KeyDecoder::MaxEventsPerByte;
// Without poll, a held byte's deadline is watched in steps this long.
constexpr long WithoutPollStepMs = 5;

// How many bytes wait to be read on fd, without waiting; -1 when the
// descriptor cannot tell.
int BytesWaiting(int fd) {
  int count = 0;
  return ioctl(fd, FIONREAD, &count) == 0 ? count : -1;
}

void SleepMs(long milliseconds) {
  timespec pause{0, milliseconds * 1000000L};
  nanosleep(&pause, nullptr);
}

}  // namespace

void DecodedInput::Start(int fd, const terminal::KeyDecoderOptions& options, bool terminal) {
  fd_ = fd;
  terminal_ = terminal;
  ended_ = false;
  mayHaveBytes_ = true;
  readable_ = false;
  pollRefused_ = false;
  waitingStart_ = waitingEnd_ = 0;
  decoder_ = terminal::KeyDecoder(options);
}

void DecodedInput::Keep(const char* bytes, size_t count) {
  if (waitingStart_ > 0) {
    std::memmove(waiting_, waiting_ + waitingStart_, static_cast<size_t>(Waiting()));
    waitingEnd_ -= waitingStart_;
    waitingStart_ = 0;
  }
  const size_t room = sizeof waiting_ - static_cast<size_t>(waitingEnd_);
  const size_t kept = count < room ? count : room;
  std::memcpy(waiting_ + waitingEnd_, bytes, kept);
  waitingEnd_ += static_cast<int>(kept);
  if (kept > 0) waitingStamped_ = false;
}

void DecodedInput::End() {
  ended_ = true;
  mayHaveBytes_ = false;
}

// One read into the bytes waiting for the decoder, made only where it
// cannot block; false when nothing was read.
KEY_PATH bool DecodedInput::ReadBytes() {
  size_t room = sizeof waiting_;
  if (pollRefused_) {
    // Nothing can be waited for: what is there is counted instead.
    const int there = BytesWaiting(fd_);
    mayHaveBytes_ = false;
    if (there <= 0) return false;
    if (static_cast<size_t>(there) < room) room = static_cast<size_t>(there);
  } else if (!readable_) {
    const device::Readiness ready = device::WaitReadable(fd_, 0);
    if (ready == device::Readiness::Failed) {
      pollRefused_ = true;
      return ReadBytes();
    }
    if (ready == device::Readiness::NotYet) {
      mayHaveBytes_ = false;
      return false;
    }
  }
  readable_ = false;
  const long got = device::ReadOnce(fd_, waiting_, room);
  if (got == device::ReadEnded) {
    End();  // end of input, a hang-up, or input that cannot be read
    return false;
  }
  // A read that got less than it asked for took all there was.
  if (static_cast<size_t>(got) < room) mayHaveBytes_ = false;
  waitingStart_ = 0;
  waitingEnd_ = static_cast<int>(got);
  waitingStamped_ = false;
  return got > 0;
}

// Gives the decoder what has been read, as far as its queue has room for
// the most events each byte may release.
KEY_PATH void DecodedInput::FeedWaiting() {
  bool answersMayHaveCome = false;
  for (;;) {
    if (Waiting() == 0 && (ended_ || !mayHaveBytes_ || decoder_.Room() < EventsPerByte || !ReadBytes())) break;
    // A lone typed character is its key at once, with no clock read; it
    // can be no part of an answer.
    if (Waiting() == 1 && decoder_.FeedPrintable(static_cast<uint8_t>(waiting_[waitingStart_]))) {
      ++waitingStart_;
      continue;
    }
    const int fits = decoder_.Room() / EventsPerByte;
    if (fits == 0) break;
    const int count = Waiting() < fits ? Waiting() : fits;
    // The bytes of one read came together, however late the last of them
    // is fed: they all carry the time of the first feed.
    if (!waitingStamped_) {
      waitingMs_ = NowMs();
      waitingStamped_ = true;
    }
    decoder_.Feed(waiting_ + waitingStart_, static_cast<size_t>(count), waitingMs_);
    waitingStart_ += count;
    answersMayHaveCome = true;
  }
  // Answers that came late are answers, and no longer due; they come only
  // with bytes.
  if (terminal_ && answersMayHaveCome) device::NoteAnswers(decoder_);
}

KEY_PATH void DecodedInput::Read() {
  FeedWaiting();
  // What is held is settled only where what it releases fits; the clock
  // is read only while a byte is held.
  if (Waiting() > 0 || decoder_.Room() < EventsPerByte) return;
  if (decoder_.Holding(nullptr)) decoder_.Tick(NowMs());
  if (ended_) {
    decoder_.Finish();
    if (terminal_) device::NoteAnswers(decoder_);
  }
}

KEY_PATH DecodedInput::Outcome DecodedInput::Take() {
  Read();
  if (decoder_.TakeInterrupt()) return Outcome::Interrupt;
  if (ended_ && decoder_.Count() == 0 && Waiting() == 0 && !decoder_.Holding(nullptr)) return Outcome::Ended;
  return Outcome::Keys;
}

KEY_PATH bool DecodedInput::Pop(INPUT_RECORD* record) {
  if (record == nullptr) return false;
  KEY_EVENT_RECORD key;
  if (!decoder_.Pop(&key)) return false;
  record->EventType = KEY_EVENT;
  record->KeyEvent = key;
  return true;
}

// The wait where the descriptor cannot be polled: while a byte is held,
// until its deadline or until bytes are there; otherwise a blocking read,
// which is the wait for the next key and tells the end of input.
void DecodedInput::WaitWithoutPoll() {
  uint32_t deadline = 0;
  if (decoder_.Holding(&deadline)) {
    while (static_cast<int32_t>(deadline - NowMs()) > 0) {
      if (BytesWaiting(fd_) != 0) break;
      SleepMs(WithoutPollStepMs);
    }
    mayHaveBytes_ = true;
    return;
  }
  const long got = device::ReadOnce(fd_, waiting_, sizeof waiting_);
  if (got == device::ReadEnded) {
    End();
    return;
  }
  waitingStart_ = 0;
  waitingEnd_ = static_cast<int>(got);
  waitingStamped_ = false;
  mayHaveBytes_ = true;
}

KEY_PATH void DecodedInput::Wait() {
  if (decoder_.Count() > 0 || ended_ || mayHaveBytes_ || Waiting() > 0) return;
  if (pollRefused_) {
    WaitWithoutPoll();
    return;
  }
  int timeout = -1;  // until a byte comes
  uint32_t deadline = 0;
  if (decoder_.Holding(&deadline)) {
    const int32_t left = static_cast<int32_t>(deadline - NowMs());
    timeout = left > 0 ? left : 0;
  }
  switch (device::WaitReadable(fd_, timeout)) {
    case device::Readiness::Readable:
      mayHaveBytes_ = readable_ = true;
      break;
    case device::Readiness::Failed:
      // Input that cannot be waited for is still read: by a blocking read.
      pollRefused_ = true;
      WaitWithoutPoll();
      break;
    case device::Readiness::NotYet:
      break;
  }
}

bool DecodedInput::Interrupted() {
  mayHaveBytes_ = true;
  Read();
  return decoder_.TakeInterrupt();
}

}  // namespace platform::posix
