#include "core/posix/stream_output.h"

#include "core/terminal/cp1252.h"
#include "core/posix/restore.h"
#include "core/terminal/sequences.h"

namespace platform {

void StreamOutput::Start(int fd) {
  fd_ = fd;
  cursor_ = COORD{0, 0};
  headRow_ = headCol_ = 0;
  pendingLength_ = 0;
}

bool StreamOutput::GetScreenBufferInfo(CONSOLE_SCREEN_BUFFER_INFO* info) {
  if (info == nullptr) return false;
  info->dwSize = COORD{Width, Height};
  info->dwCursorPosition = cursor_;
  info->wAttributes = 7;
  info->srWindow = SMALL_RECT{0, 0, Width - 1, Height - 1};
  info->dwMaximumWindowSize = info->dwSize;
  return true;
}

bool StreamOutput::GetCursorInfo(CONSOLE_CURSOR_INFO* info) {
  if (info == nullptr) return false;
  info->dwSize = 25;
  info->bVisible = 1;
  return true;
}

// The head follows the cursor at once, so that a line end typed at a
// prompt is in the transcript before whatever comes next.
bool StreamOutput::SetCursorPosition(COORD position) {
  if (position.X < 0 || position.Y < 0) return false;
  cursor_ = position;
  MoveHead(position.Y, position.X);
  Send();
  return true;
}

bool StreamOutput::WriteCharacters(const char* chars, uint32_t length, COORD position,
                                   uint32_t* written) {
  if (chars == nullptr || position.X < 0 || position.Y < 0) {
    if (written != nullptr) *written = 0;
    return false;
  }
  MoveHead(position.Y, position.X);
  for (uint32_t i = 0; i < length; ++i) {
    char utf8[4];
    Append(utf8, cp1252::EncodeUtf8(cp1252::DisplayCharacter(static_cast<uint8_t>(chars[i])), utf8));
    ++headCol_;
  }
  if (written != nullptr) *written = length;
  return true;
}

bool StreamOutput::WriteAttributes(const uint16_t* attributes, uint32_t length, COORD,
                                   uint32_t* written) {
  if (written != nullptr) *written = attributes != nullptr ? length : 0;
  return attributes != nullptr;
}

// Rows moving up take the head's row number with them; what scrolled is on
// paper already.
bool StreamOutput::Scroll(const SMALL_RECT& scroll, const SMALL_RECT*, COORD destination,
                          const CHAR_INFO&) {
  const int dy = destination.Y - scroll.Top;
  if (dy < 0 && headRow_ >= destination.Y) headRow_ += dy;
  if (dy < 0 && cursor_.Y >= destination.Y) cursor_.Y = static_cast<int16_t>(cursor_.Y + dy);
  return true;
}

bool StreamOutput::SetOutputCP(uint32_t codePage) {
  if (codePage == 0) return false;
  codePage_ = codePage;
  return true;
}

void StreamOutput::MoveHead(int row, int col) {
  if (row > headRow_) {
    // Down to the start of a line is a line end; down in the same column a
    // line feed alone.
    const bool lineEnd = col == 0;
    for (int i = headRow_; i < row; ++i) {
      if (lineEnd) {
        Append(seq::FreshLine, sizeof seq::FreshLine - 1);
      } else {
        Append(&seq::LineFeed, 1);
      }
    }
    if (lineEnd) headCol_ = 0;
    headRow_ = row;
  }
  // A teletype cannot go up; it stays on its line.
  if (col < headCol_) {
    if (col == 0) {
      Append(&seq::CarriageReturn, 1);
    } else {
      for (int i = col; i < headCol_; ++i) Append(&seq::Backspace, 1);
    }
  } else {
    for (int i = headCol_; i < col; ++i) Append(" ", 1);
  }
  headCol_ = col;
}

void StreamOutput::Append(const char* bytes, int count) {
  if (pendingLength_ + count > PendingCapacity) Send();
  for (int i = 0; i < count; ++i) pending_[pendingLength_++] = bytes[i];
}

void StreamOutput::Send() {
  if (pendingLength_ > 0) restore::WriteAll(fd_, pending_, static_cast<unsigned long>(pendingLength_));
  pendingLength_ = 0;
}

}  // namespace platform
