// Console input events from the bytes of one descriptor: the terminal's raw
// input, or standard input redirected from a pipe or file (where each byte
// is a key press and LF, CR and CR LF are each one Enter).  Both decode as
// on a terminal.  What ends the keys or interrupts is told to the caller,
// which decides what becomes of the program.
//
// Asking for events never blocks and makes a system call only where bytes
// may be waiting: after a wait that said so, or a read that filled all it
// asked for.  A key thus costs one wait and one read.
#pragma once

#include <cstdint>

#include "core/platform_records.h"
#include "core/terminal/key_decoder.h"

namespace platform {

class DecodedInput {
 public:
  enum class Outcome {
    Keys,       // Count() keys wait, maybe none
    Interrupt,  // the interrupt key came as a key sequence (the keyboard protocol's Ctrl+C)
    Ended,      // no key waits and none can come any more
  };

  // `terminal`: the descriptor is the terminal device, whose answers to
  // queries arrive among the keys.
  void Start(int fd, const KeyDecoderOptions& options, bool terminal);
  KeyDecoder& Decoder() { return decoder_; }

  // Takes what has arrived, without waiting.
  Outcome Take();
  int Count() const { return decoder_.Count(); }
  bool Pop(INPUT_RECORD* record);
  // Sleeps until bytes can be read, or until held bytes are due (a lone
  // ESC); returns at once while keys wait or when none can come.  A signal
  // ends the sleep as well.
  void Wait();
  // Reads what arrived meanwhile, without waiting, to see whether the
  // interrupt key came while the program goes on drawing.  Keys stay in
  // order.
  bool Interrupted();

 private:
  void Read();
  void End();

  int fd_ = 0;
  bool terminal_ = false;
  bool ended_ = false;
  bool mayHaveBytes_ = true;  // unknown, or a read filled all it asked for
  bool readable_ = false;     // the last wait said bytes are there
  KeyDecoder decoder_;
};

}  // namespace platform
