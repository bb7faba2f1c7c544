// The terminal as a device: which descriptor controls it, its size, raw
// input, and the start-up cursor query.  Owns termios and ioctl; every
// change goes through restore.h so that it is undone on the way out.
#pragma once

#include <cstdint>

#include "core/terminal/key_decoder.h"

namespace platform::terminal {

struct Size {
  int rows;
  int cols;
};

// Takes the terminal that standard input or output is (fd 0 or 1, whichever
// is a terminal, input first) as the device for modes and queries.
bool OpenDevice(bool inputIsTerminal, bool outputIsTerminal);

// The window from TIOCGWINSZ; 80 by 24 if it cannot be had.
Size WindowSize();

// The terminal's own editing characters, which keys keep their meaning of.
struct SpecialCharacters {
  uint8_t erase;  // Backspace
  int interrupt;  // Ctrl+C; -1 when disabled
};

// Raw input: no canonical mode, no echo, no flow control, CR and LF as they
// come, no literal-next; Ctrl+C stays the interrupt, the quit and suspend
// characters are disabled.
SpecialCharacters EnterRawMode();

// Whether a line feed written to the terminal also returns to the left edge
// (OPOST with ONLCR, which the runtime leaves as found).
bool LineFeedReturns();

// What the terminal answered at start-up.
struct Answers {
  bool cursorKnown = false;
  int row = 0;  // 0-based
  int col = 0;
  bool keyboardProtocol = false;  // it answered CSI ? u: the kitty keyboard protocol
  int keyboardFlags = 0;
  bool deviceAttributes = false;  // the DA1 answer came, the last of them
};

// Asks for the cursor position (askCursor) and the keyboard protocol's
// flags (askKeyboard), then DA1, and waits up to timeoutMs for the answers
// (all of them: it returns early only when DA1's has come).
// Bytes that come meanwhile are keys: they go into `keys` in order.
Answers QueryTerminal(KeyDecoder& keys, int timeoutMs, bool askCursor, bool askKeyboard);

// Reads what the device has, without waiting, into the decoder (at most
// as much as its queue has room for).  False when the terminal is gone.
bool ReadInto(int fd, KeyDecoder& keys);

// A monotonic clock in milliseconds, for the decoder's timeouts.
uint32_t NowMs();

}  // namespace platform::terminal
