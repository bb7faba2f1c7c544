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

// A run of glyph bytes (no control byte, no ESC) as one step: the counts
// byte by byte, the tail and the collected digits once per run, so that
// reading the output costs the benchmark little next to what it measures.
void TerminalScan::Glyphs(const unsigned char* run, size_t count) {
  const uint64_t bytesBefore = bytes_;
  for (size_t i = 0; i < count; ++i) {
    const unsigned char b = run[i];
    if ((b & 0xC0) == 0x80) continue;  // continuation of a UTF-8 glyph
    ++glyphs_;
    if (b >= '0' && b <= '9') {
      ++digits_;
      if (digits_ == digitGoal_) bytesAtGoal_ = bytesBefore + i + 1;
    }
  }
  bytes_ += count;
  if (collect_) {
    for (size_t i = 0; i < count; ++i) {
      if (run[i] >= '0' && run[i] <= '9') collected_ += static_cast<char>(run[i]);
    }
  }
  const size_t keep = count < kTailSize ? count : kTailSize;
  if (tail_.size() + keep > kTailSize) tail_.erase(0, tail_.size() + keep - kTailSize);
  tail_.append(reinterpret_cast<const char*>(run + count - keep), keep);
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
  const auto* data = reinterpret_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < count; ++i) {
    const unsigned char b = data[i];
    if (state_ == State::Ground && b >= 0x20 && b != 0x7f) {
      size_t end = i + 1;
      while (end < count && data[end] >= 0x20 && data[end] != 0x7f) ++end;
      Glyphs(data + i, end - i);
      i = end - 1;
      continue;
    }
    ++bytes_;
    switch (state_) {
      case State::Ground:
        if (b == 0x1b) state_ = State::Escape;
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
