// The terminal's answers to the runtime's queries, which arrive among the
// keys.  The queries sent are noted in order; an answer closes the oldest
// outstanding query of its kind, and the primary device attributes answer
// (DA1, CSI ? ... c) closes every query sent before it too, since a
// terminal answers in order and a query it ignores has no answer to come.
// A query stays outstanding until then, however late its answer comes, so a
// late cursor report is still an answer and never the keys Shift+F3.  A
// terminal that answers twice sends the same cursor report again, at once
// or a while later, before the second DA1 answer: until that comes (or a
// key does), the repeat is the answer once more.
//   CSI row ; col R      cursor position report, while one is outstanding
//   CSI ? flags u        the kitty keyboard protocol's flags
//   CSI ? ... c          DA1
// Every other sequence with a private marker (mode reports CSI ? n ; m $ y,
// secondary attributes CSI > ... c, SGR mouse reports CSI < ... M) is no
// key either and is dropped.  A fixed record, no allocation.
#pragma once

#include <cstdint>

#include "terminal/control_sequence.h"

namespace terminal {

enum class Query : uint8_t { CursorPosition, KeyboardFlags, DeviceAttributes };

class TerminalReplies {
 public:
  static constexpr int MaxOutstanding = 16;

  // Notes a query about to be sent.  False when the record is full: the
  // query must not be sent, as its answer could not be told from keys.
  bool NoteQuerySent(Query query);
  // How many queries of a kind are still unanswered.
  int Outstanding(Query query) const;

  // Takes a complete CSI sequence if it is a reply; false when it may be a key.
  bool Take(const ControlSequence& sequence);

  bool TakeCursorReport(int* row, int* col);  // 1-based, as the terminal sends it
  bool TakeDeviceAttributes();                // a DA1 answer arrived
  bool TakeKeyboardFlags(int* flags);         // a CSI ? flags u answer arrived
  // A DA1 answer came when none was due: the terminal answers twice.
  bool AnswersTwice() const { return answersTwice_; }
  // A key came: what follows is no repeat of an answer before it.
  void NoteKey() { mayRepeat_ = false; }

 private:
  // Closes the oldest outstanding query of a kind (and, for DA1, every
  // query sent before it); false when none of the kind is outstanding.
  bool Answer(Query query);

  Query sent_[MaxOutstanding] = {};
  int count_ = 0;

  bool haveCursorReport_ = false;
  int reportRow_ = 0;
  int reportCol_ = 0;
  // The last cursor report answered while a DA1 sent after its query was
  // due, until the second DA1 answer of a terminal that answers twice or a
  // key: the same report again is that answer repeated.
  bool mayRepeat_ = false;
  int answeredRow_ = 0;
  int answeredCol_ = 0;
  bool haveDeviceAttributes_ = false;
  bool answersTwice_ = false;
  bool haveKeyboardFlags_ = false;
  int keyboardFlags_ = 0;
};

}  // namespace terminal
