#include "backends/posix/stream_output.h"

#include "backends/posix/restore.h"
#include "backends/posix/terminal_device.h"
#include "terminal/cp1252.h"
#include "terminal/sequences.h"

namespace platform::posix {

namespace {
// The gathered bytes: zero-filled storage, touched only as far as it is used.
char ThePendingBytes[Teletype::PendingCapacity];
}  // namespace

constinit Teletype TheTeletype(ThePendingBytes);

void Teletype::Start(int fd, bool keysShown) {
  fd_ = fd;
  active_ = true;
  keysShown_ = keysShown;
  echoing_ = false;
  cursor_ = COORD{0, 0};
  headRow_ = headCol_ = 0;
  pendingLength_ = 0;
}

// At a terminating signal, once the terminal is given back.
void StreamOutput::Leave() {
  restore::BoundWaitsFromNow();
  TheTeletype.Send();
}

bool StreamOutput::GetCursorInfo(CONSOLE_CURSOR_INFO* info) {
  if (info == nullptr) return false;
  info->dwSize = 25;
  info->bVisible = 1;
  return true;
}

bool StreamOutput::SetCursorPosition(COORD position) {
  TheTeletype.PlaceCursor(position);
  return true;
}

bool StreamOutput::WriteCharacters(const char* chars, uint32_t length, COORD position,
                                   uint32_t* written) {
  if (chars == nullptr) {
    if (written != nullptr) *written = 0;
    return false;
  }
  TheTeletype.WriteCharacters(chars, length, position);
  if (written != nullptr) *written = length;
  return true;
}

bool StreamOutput::WriteAttributes(const uint16_t* attributes, uint32_t length, COORD,
                                   uint32_t* written) {
  if (written != nullptr) *written = attributes != nullptr ? length : 0;
  return attributes != nullptr;
}

// Without a window the driver never scrolls; what would scroll is on paper.
bool StreamOutput::Scroll(const SMALL_RECT&, const SMALL_RECT*, COORD, const CHAR_INFO&) {
  return true;
}

void Teletype::PlaceCursor(COORD at) {
  cursor_ = at;
  MoveHead(at);
}

void Teletype::WriteCharacters(const char* chars, uint32_t length, COORD at) {
  MoveHead(at);
  for (uint32_t i = 0; i < length; ++i) {
    char utf8[4];
    Append(utf8, terminal::cp1252::EncodeUtf8(terminal::cp1252::DisplayCharacter(static_cast<uint8_t>(chars[i])), utf8));
    ++headCol_;
  }
}

// The driver moves its cursor a row down (LF), to the left column (CR), a
// column back (BS) or on past what it put; in 16-bit coordinates each is
// a short step from the head, whichever way the numbers wrapped.  Column
// 0 is the start of the line (CR), never a step back across a wrap.
void Teletype::MoveHead(COORD to) {
  const uint16_t row = static_cast<uint16_t>(to.Y);
  const uint16_t col = static_cast<uint16_t>(to.X);
  const int16_t down = static_cast<int16_t>(row - headRow_);
  if (down > 0) {
    // Down to the start of a line is a line end; down in the same column a
    // line feed alone.
    const bool lineEnd = col == 0;
    for (int i = 0; i < down; ++i) {
      if (lineEnd) {
        Append(terminal::seq::FreshLine, sizeof terminal::seq::FreshLine - 1);
      } else {
        Append(&terminal::seq::LineFeed, 1);
      }
    }
    if (lineEnd) headCol_ = 0;
  }
  // A teletype cannot go up; it stays on its line.
  headRow_ = row;
  if (col == headCol_) return;
  if (col == 0) {
    Append(&terminal::seq::CarriageReturn, 1);
  } else {
    const int16_t right = static_cast<int16_t>(col - headCol_);
    for (int i = 0; i < right; ++i) Append(" ", 1);
    for (int i = right; i < 0; ++i) Append(&terminal::seq::Backspace, 1);
  }
  headCol_ = col;
}

// The bytes are stored before the count that takes them in.
void Teletype::Append(const char* bytes, int count) {
  if (echoing_) return;
  int length = pendingLength_;
  if (length + count > PendingCapacity) {
    Send();
    length = 0;
  }
  for (int i = 0; i < count; ++i) pending_[length + i] = bytes[i];
  std::atomic_signal_fence(std::memory_order_release);
  pendingLength_ = length + count;
}

// The count is cleared before the write: a signal that ends the program
// meanwhile does not send the same bytes twice.
void Teletype::Send() {
  const int length = pendingLength_;
  if (length == 0) return;
  pendingLength_ = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  device::SendConsoleOutput(fd_, pending_, static_cast<size_t>(length));
}

}  // namespace platform::posix
