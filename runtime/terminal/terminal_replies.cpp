#include "terminal/terminal_replies.h"

namespace terminal {

bool TerminalReplies::NoteQuerySent(Query query) {
  if (count_ == MaxOutstanding) return false;
  sent_[count_++] = query;
  return true;
}

int TerminalReplies::Outstanding(Query query) const {
  int n = 0;
  for (int i = 0; i < count_; ++i) n += sent_[i] == query ? 1 : 0;
  return n;
}

bool TerminalReplies::Answer(Query query) {
  int at = 0;
  while (at < count_ && sent_[at] != query) ++at;
  if (at == count_) return false;
  // DA1's answer closes every query sent before it; any other answer only
  // its own, so that one which a terminal sends out of order is no loss.
  int kept = 0;
  if (query != Query::DeviceAttributes) {
    for (int i = 0; i < at; ++i) sent_[kept++] = sent_[i];
  }
  for (int i = at + 1; i < count_; ++i) sent_[kept++] = sent_[i];
  count_ = kept;
  return true;
}

bool TerminalReplies::Take(const ControlSequence& s) {
  const char marker = s.Marker();
  if (marker == '?' && s.intermediate == 0) {
    if (s.final == 'c') {
      // One that none is due for is the second of a terminal that answers
      // twice, which ends its repeats.
      if (!Answer(Query::DeviceAttributes)) {
        answersTwice_ = true;
        mayRepeat_ = false;
      }
      haveDeviceAttributes_ = true;
    } else if (s.final == 'u') {
      Answer(Query::KeyboardFlags);
      haveKeyboardFlags_ = true;
      keyboardFlags_ = s.Parameter(0, 0);
    }
    return true;
  }
  if (marker != 0) return true;
  if (s.final != 'R' || s.intermediate != 0 || s.Parameter(1, -1) < 0) return false;
  const int row = s.Parameter(0, 1), col = s.Parameter(1, 1);
  if (Answer(Query::CursorPosition)) {
    haveCursorReport_ = true;
    reportRow_ = answeredRow_ = row;
    reportCol_ = answeredCol_ = col;
    mayRepeat_ = Outstanding(Query::DeviceAttributes) > 0;
    return true;
  }
  return mayRepeat_ && row == answeredRow_ && col == answeredCol_;
}

bool TerminalReplies::TakeCursorReport(int* row, int* col) {
  if (!haveCursorReport_) return false;
  haveCursorReport_ = false;
  *row = reportRow_;
  *col = reportCol_;
  return true;
}

bool TerminalReplies::TakeDeviceAttributes() {
  const bool had = haveDeviceAttributes_;
  haveDeviceAttributes_ = false;
  return had;
}

bool TerminalReplies::TakeKeyboardFlags(int* flags) {
  if (!haveKeyboardFlags_) return false;
  haveKeyboardFlags_ = false;
  *flags = keyboardFlags_;
  return true;
}

}  // namespace terminal
