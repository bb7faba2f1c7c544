#include "core/posix/decoded_input.h"

#include "core/key_path.h"
#include "core/posix/terminal_device.h"

namespace platform {

void DecodedInput::Start(int fd, const KeyDecoderOptions& options, bool terminal) {
  fd_ = fd;
  terminal_ = terminal;
  ended_ = false;
  mayHaveBytes_ = true;
  readable_ = false;
  decoder_ = KeyDecoder(options);
}

void DecodedInput::End() {
  ended_ = true;
  mayHaveBytes_ = false;
}

// Each byte gives at most two events (a held byte and itself), so a read
// asks for no more than half the decoder's room.
KEY_PATH void DecodedInput::Read() {
  bool answersMayHaveCome = false;
  while (!ended_ && mayHaveBytes_ && decoder_.Room() >= 8) {
    if (!readable_) {
      const terminal::Readiness ready = terminal::WaitReadable(fd_, 0);
      if (ready == terminal::Readiness::Failed) {
        End();
        break;
      }
      if (ready == terminal::Readiness::NotYet) {
        mayHaveBytes_ = false;
        break;
      }
    }
    readable_ = false;
    char bytes[64];
    const size_t half = static_cast<size_t>(decoder_.Room() / 2);
    const size_t room = half < sizeof bytes ? half : sizeof bytes;
    const long got = terminal::ReadOnce(fd_, bytes, room);
    if (got == terminal::ReadEnded) {
      End();  // end of input, a hang-up, or input that cannot be read
      break;
    }
    // A lone typed character is its key at once, with no clock read; it
    // can be no part of an answer.
    const bool typed = got == 1 && decoder_.FeedPrintable(static_cast<uint8_t>(bytes[0]));
    if (got > 0 && !typed) {
      decoder_.Feed(bytes, static_cast<size_t>(got), terminal::NowMs());
      answersMayHaveCome = true;
    }
    // A read that got less than it asked for took all there was.
    if (static_cast<size_t>(got) < room) mayHaveBytes_ = false;
  }
  // The clock is read only while a byte is held.
  if (decoder_.Holding(nullptr)) decoder_.Tick(terminal::NowMs());
  if (ended_) decoder_.Finish();
  // Answers that came late are answers, and no longer due; they come only
  // with bytes.
  if (terminal_ && (answersMayHaveCome || ended_)) terminal::NoteAnswers(decoder_);
}

KEY_PATH DecodedInput::Outcome DecodedInput::Take() {
  Read();
  if (decoder_.TakeInterrupt()) return Outcome::Interrupt;
  if (ended_ && decoder_.Count() == 0) return Outcome::Ended;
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

KEY_PATH void DecodedInput::Wait() {
  if (decoder_.Count() > 0 || ended_ || mayHaveBytes_) return;
  int timeout = -1;  // until a byte comes
  uint32_t deadline = 0;
  if (decoder_.Holding(&deadline)) {
    const int32_t left = static_cast<int32_t>(deadline - terminal::NowMs());
    timeout = left > 0 ? left : 0;
  }
  switch (terminal::WaitReadable(fd_, timeout)) {
    case terminal::Readiness::Readable:
      mayHaveBytes_ = readable_ = true;
      break;
    case terminal::Readiness::Failed:
      End();  // input that cannot be waited for cannot be read
      break;
    case terminal::Readiness::NotYet:
      break;
  }
}

bool DecodedInput::Interrupted() {
  mayHaveBytes_ = true;
  Read();
  return decoder_.TakeInterrupt();
}

}  // namespace platform
