// A text stream whose hooks record what they are asked to do, for tests of
// the stream operations without any handle.
#pragma once

#include <string>
#include <vector>

#include "core/textrec.h"

struct RecordingStream {
  TextRec f;
  std::vector<std::string> transfers;  // the bytes of each output transfer
  int flushes = 0;                     // calls of the flush hook
  int closes = 0;
  std::vector<std::string> inputLines;  // what the input hook hands out, in order
  int refills = 0;
  uint16_t refillError = 0;  // stored in InOutRes by the next refill

  // An output stream with a transfer hook and, if wanted, a flush hook
  // that transfers as well (the console's way).
  void OpenOutput(bool withFlushHook);
  // An input stream fed from inputLines, one entry per refill.
  void OpenInput(std::vector<std::string> lines);
  std::string Pending() const { return std::string(f.Buffer, static_cast<size_t>(f.BufPos)); }
  std::string AllTransferred() const;
};

// Clears InOutRes before and after each test.
void ResetIoState();
