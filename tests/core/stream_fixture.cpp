/*
 * Ties a text record to hooks that work in memory. Opening a stream stores the address of the
 * recording object in the record's UserData; each hook reads it back to keep output bytes, count
 * calls or hand out the next input line. The object must therefore stay at one address from
 * opening until the last hook call.
 */
#include "stream_fixture.h"

#include <cstring>

namespace {
RecordingStream* Owner(TextRec& f) {
  RecordingStream* owner;
  std::memcpy(&owner, f.UserData, sizeof owner);
  return owner;
}

SmallInt RecordTransfer(TextRec& f) {
  RecordingStream* s = Owner(f);
  s->transfers.emplace_back(f.Buffer, static_cast<size_t>(f.BufPos));
  f.BufPos = 0;
  return 0;
}

SmallInt RecordFlush(TextRec& f) {
  ++Owner(f)->flushes;
  return RecordTransfer(f);
}

SmallInt RecordInputFlush(TextRec& f) {
  ++Owner(f)->flushes;
  return 0;
}

SmallInt RecordClose(TextRec& f) {
  ++Owner(f)->closes;
  return 0;
}

SmallInt Refill(TextRec& f) {
  RecordingStream* s = Owner(f);
  ++s->refills;
  f.BufPos = 0;
  // With both positions at 0 the buffer is empty, so a refill that reports an error or finds no
  // lines delivers nothing.
  f.BufEnd = 0;
  if (s->refillError != 0) {
    InOutRes = s->refillError;
    s->refillError = 0;
    return 0;
  }
  if (s->inputLines.empty()) return 0;
  std::string line = s->inputLines.front();
  s->inputLines.erase(s->inputLines.begin());
  std::memcpy(f.Buffer, line.data(), line.size());
  f.BufEnd = static_cast<int32_t>(line.size());
  return 0;
}

void Bind(RecordingStream& s) {
  // Assign has to come first: it resets the record, hooks included.
  Assign(s.f, "");
  RecordingStream* self = &s;
  std::memcpy(s.f.UserData, &self, sizeof self);
  s.f.Handle = 100;  // no standard handle, so Close calls the close hook
  s.f.CloseFunc = RecordClose;
}
}  // namespace

void RecordingStream::OpenOutput(bool withFlushHook) {
  Bind(*this);
  f.Mode = ModeOutput;
  f.InOutFunc = RecordTransfer;
  f.FlushFunc = withFlushHook ? RecordFlush : nullptr;
}

void RecordingStream::OpenInput(std::vector<std::string> lines) {
  Bind(*this);
  inputLines = std::move(lines);
  f.Mode = ModeInput;
  f.InOutFunc = Refill;
  f.FlushFunc = RecordInputFlush;
}

std::string RecordingStream::AllTransferred() const {
  std::string all;
  for (const std::string& t : transfers) all += t;
  return all;
}

void ResetIoState() { InOutRes = 0; }
