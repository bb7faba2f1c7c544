// The shadow following bytes written to the terminal through a handle (the
// run-time error report), as the terminal shows them with autowrap on: a
// glyph in the last column leaves a wrap pending, the next glyph goes to
// the start of the next row, scrolling at the bottom.  A byte of a UTF-8
// character is one cell at its first byte.  The next driver call starts
// where the text ended: after a wrap pending, at the start of the next row,
// where the driver's own wrap would have put it.
#include "terminal/terminal_screen.h"

namespace terminal {

void TerminalScreen::FollowDeviceBytes(const char* bytes, uint32_t count) {
  Sync();
  if (!active_) return;
  const int rows = shadow_.Rows(), cols = shadow_.Cols();
  int row = cursor_.Y, col = cursor_.X;
  bool wrapPending = false;
  bool sure = true;  // every byte was one whose effect every terminal agrees on
  const ScreenCell blank{' ', false, ScreenRenderer::DefaultAttribute};
  const auto lineFeed = [&] {
    if (row < rows - 1) {
      ++row;
    } else {
      shadow_.MoveRowsUp(0, rows - 1, 1, blank);  // the terminal scrolls by itself
    }
  };
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t b = static_cast<uint8_t>(bytes[i]);
    if ((b >= 0x20 && b < 0x7F) || b >= 0xC0) {
      if (wrapPending) {
        wrapPending = false;
        col = 0;
        lineFeed();
      }
      shadow_.At(row, col) = ScreenCell{b < 0x80 ? b : static_cast<uint8_t>('?'), false,
                                        ScreenRenderer::DefaultAttribute};
      if (col < cols - 1) {
        ++col;
      } else if (!clamped_ && !renderer_.BreaksRows()) {
        wrapPending = true;
      } else {
        sure = false;  // beyond the shadow's columns
      }
    } else if (b >= 0x80) {
      // the rest of a UTF-8 character
    } else if (b == '\r') {
      col = 0;
      wrapPending = false;
    } else if (b == '\n') {
      lineFeed();
      wrapPending = false;
    } else if (b == '\b') {
      sure = sure && !wrapPending;
      wrapPending = false;
      if (col > 0) --col;
    } else if (b == '\t') {
      sure = sure && !wrapPending;
      wrapPending = false;
      col = (col / 8 + 1) * 8;
      if (col >= cols) col = cols - 1;
    } else if (b != 7) {
      sure = false;
    }
  }
  // The terminal's colours are its own: the drawing left them so.
  if (!sure) {
    renderer_.CursorLost();
    cursor_ = COORD{static_cast<int16_t>(col), static_cast<int16_t>(row)};
  } else if (!wrapPending) {
    renderer_.CursorAt(row, col);
    cursor_ = COORD{static_cast<int16_t>(col), static_cast<int16_t>(row)};
  } else {
    CursorWaitsToWrap(row);
  }
  Arm();
}

}  // namespace terminal
