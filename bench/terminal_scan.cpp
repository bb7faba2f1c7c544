#include "terminal_scan.h"

namespace bench {
namespace {

// Replies of a terminal that stands at the top-left cell of a fresh screen
// and is a VT220-class device without the kitty keyboard protocol.
constexpr const char* kCursorReport = "\x1b[1;1R";
constexpr const char* kDeviceAttributes = "\x1b[?62c";

}  // namespace

void TerminalScan::ResetCounts() {
  bytes_ = glyphs_ = digits_ = 0;
  digitGoal_ = bytesAtGoal_ = 0;
  tail_.clear();
  collected_.clear();
}

bool TerminalScan::TailEndsWith(const std::string& text) const {
  return tail_.size() >= text.size() &&
         tail_.compare(tail_.size() - text.size(), text.size(), text) == 0;
}

void TerminalScan::Glyph(unsigned char byte) {
  if (tail_.size() >= kTailSize) tail_.erase(0, kTailSize / 2);
  tail_ += static_cast<char>(byte);
  if ((byte & 0xC0) == 0x80) return;  // continuation of a UTF-8 glyph
  ++glyphs_;
  if (byte >= '0' && byte <= '9') {
    ++digits_;
    if (collect_) collected_ += static_cast<char>(byte);
    if (digitGoal_ != 0 && digits_ == digitGoal_) bytesAtGoal_ = bytes_;
  }
}

void TerminalScan::FinishCsi(unsigned char final) {
  if (final == 'n' && params_ == "6") {
    ++cursorQueries_;
    reply_(kCursorReport);
  } else if (final == 'c' && (params_.empty() || params_ == "0")) {
    ++deviceQueries_;
    reply_(kDeviceAttributes);
  }
  // "CSI ? u" (kitty keyboard flags) stays unanswered: no such protocol here.
}

void TerminalScan::Feed(const char* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    ++bytes_;
    switch (state_) {
      case State::Ground:
        if (b == 0x1b) {
          state_ = State::Escape;
        } else if (b >= 0x20 && b != 0x7f) {
          Glyph(b);
        }
        break;
      case State::Escape:
        if (b == '[') {
          state_ = State::Csi;
          params_.clear();
        } else if (b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_') {
          state_ = State::String;
        } else if (b == 'O') {
          state_ = State::Ss3;
        } else if (b >= 0x20 && b <= 0x2f) {
          state_ = State::EscapeOne;  // charset designation and the like
        } else {
          state_ = State::Ground;
        }
        break;
      case State::EscapeOne:
      case State::Ss3:
        state_ = State::Ground;
        break;
      case State::Csi:
        if (b >= 0x40 && b <= 0x7e) {
          FinishCsi(b);
          state_ = State::Ground;
        } else if (b >= 0x20 && b <= 0x3f) {
          params_ += static_cast<char>(b);
        } else if (b == 0x1b) {
          state_ = State::Escape;
        }
        break;
      case State::String:
        if (b == 0x07) state_ = State::Ground;
        else if (b == 0x1b) state_ = State::StringEscape;
        break;
      case State::StringEscape:
        state_ = b == '\\' ? State::Ground : State::String;
        break;
    }
  }
}

}  // namespace bench
