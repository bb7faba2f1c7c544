// Console input events from the bytes of one descriptor: the terminal's raw
// input, or standard input redirected from a pipe or file (where each byte
// is a key press and LF, CR and CR LF are each one Enter).  Both decode as
// on a terminal.  What ends the keys or interrupts is told to the caller,
// which decides what becomes of the program.
//
// Asking for events never blocks and makes a system call only where bytes
// may be waiting: after a wait that said so, or a read that filled all it
// asked for.  A key thus costs one wait and one read.  The decoder is given
// a byte only while its queue has room for the most events one byte can
// release; what has been read and does not fit yet waits here, in order.
//
// Where the system refuses to wait for the descriptor (poll fails, as it
// does when no descriptor may be open), the bytes waiting are counted
// instead (FIONREAD) and the wait for a key is a blocking read, so that the
// keys are still read, up to the real end of input.
#pragma once

#include <cstdint>

#include "core/platform_records.h"
#include "terminal/key_decoder.h"

namespace platform::posix {

class DecodedInput {
 public:
  enum class Outcome {
    Keys,       // Count() keys wait, maybe none
    Interrupt,  // the interrupt key came as a key sequence (the keyboard protocol's Ctrl+C)
    Ended,      // no key waits and none can come any more
  };

  // `terminal`: the descriptor is the terminal device, whose answers to
  // queries arrive among the keys.
  void Start(int fd, const terminal::KeyDecoderOptions& options, bool terminal);
  terminal::KeyDecoder& Decoder() { return decoder_; }
  // Bytes read from the descriptor elsewhere (with the start-up's answers)
  // that the decoder had no room for: decoded first, in order.  At most as
  // many as one read here takes (64); more are not kept.
  void Keep(const char* bytes, size_t count);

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
  bool ReadBytes();
  void FeedWaiting();
  void WaitWithoutPoll();
  void End();
  int Waiting() const { return waitingEnd_ - waitingStart_; }

  int fd_ = 0;
  bool terminal_ = false;
  bool ended_ = false;
  bool mayHaveBytes_ = true;  // unknown, or a read filled all it asked for
  bool readable_ = false;     // the last wait said bytes are there
  bool pollRefused_ = false;  // the descriptor cannot be polled
  // Read, not yet given to the decoder.
  char waiting_[64] = {};
  int waitingStart_ = 0;
  int waitingEnd_ = 0;
  bool waitingStamped_ = false;
  uint32_t waitingMs_ = 0;  // when they came, once asked
  terminal::KeyDecoder decoder_;
};

}  // namespace platform::posix
