// What the terminal backend sends to draw the screen shadow: only the
// cursor moves and colour changes that are needed, then the glyphs, into a
// byte sink.  It keeps what the terminal's own cursor does with the bytes
// sent so far, with the terminal's autowrap on: a glyph in the last column
// leaves the cursor there with a wrap pending, and the next glyph goes to
// the start of the row below, scrolling the screen at the bottom row.  So
// the renderer never relies on the column after the last one, and lets the
// terminal's wrap carry a glyph over a row end only where the driver's wrap
// puts it too: never while the terminal's width may not be the shadow's
// (it was resized), when rows are broken by moves instead.
#pragma once

#include <cstdint>

#include "terminal/byte_sink.h"
#include "terminal/screen_shadow.h"

namespace terminal {

class ScreenRenderer {
 public:
  static constexpr uint16_t DefaultAttribute = 7;  // drawn in the terminal's own colours
  // A packed cell (row << 16 | column) that no cell is: no glyph lands
  // where it is known to.
  static constexpr uint64_t Nowhere = uint64_t{1} << 32;
  static constexpr uint64_t Packed(int row, int col) {
    return static_cast<uint64_t>(static_cast<uint16_t>(row)) << 16 | static_cast<uint16_t>(col);
  }

  constexpr explicit ScreenRenderer(char8_t* sinkBytes) : sink_(sinkBytes) {}

  // A terminal of the shadow's size; `clamped` when it is wider than the
  // shadow, `rowOffset` its row of the shadow's top row.  Nothing of its
  // cursor or colours is known.
  void Start(int rows, int cols, bool clamped, int rowOffset);

  // What is known of the terminal's cursor, from outside the drawing.
  void CursorAt(int row, int col);  // exactly there
  void CursorInRow(int row);        // in that row, the column not sure
  void WrapPendingIn(int row);      // in the last column of that row, a wrap pending
  void CursorLost();                // nothing
  // Whether the terminal's right edge may not be the shadow's: no glyph is
  // then left to the terminal's wrap.  Set from a signal handler as well.
  void BreakRowsItself(bool on) { breakRows_ = on ? 1 : 0; }
  bool BreaksRows() const { return breakRows_ != 0; }
  void ColoursLost() { attr_ = -1; }

  // Where a glyph written now lands (Packed), or Nowhere when that is not
  // sure or would not match the shadow; and the terminal's colours, or -1.
  uint64_t GlyphCell() const;
  int Attribute() const { return attr_; }
  // Glyphs were written from GlyphCell() on, the last at (row, col).
  void GlyphsWritten(int row, int col);

  // The shadow's screen moved up by `lines` whole rows (already done in
  // the shadow): the terminal's line feed at the bottom row does the same,
  // so the rows leaving the top go into its scrollback.  A single line
  // while a wrap is pending in the bottom row is left to the next glyph's
  // wrap, or to the next move.
  void ScreenScrolledUp(int lines);
  // Rows top..bottom (full width) moved up by `lines` inside them.
  void RegionScrolledUp(int top, int bottom, int lines);

  void MoveTo(int row, int col);
  void UseAttribute(uint16_t attr);
  // Draws every cell marked in the shadow and clears the marks.
  void DrawDirty(ScreenShadow& shadow);
  // The visible cursor at the cell, in the terminal's own colours (as it
  // rests between driver calls).
  void PlaceCursor(int row, int col);
  // Whether PlaceCursor would send nothing: the cursor is known to stand
  // there, in the terminal's own colours.
  bool CursorRestsAt(int row, int col) const {
    return attr_ == DefaultAttribute && colKnown_ && !scrollOwed_ && row == row_ && col == col_;
  }

  ByteSink& Sink() { return sink_; }

 private:
  void SettleScroll();  // a scroll left to the next wrap is done now
  void AppendNumber(int value);
  void AppendCsi(int a, int b, char final);  // CSI a ; b final (b < 0: one parameter)
  void Home(int row, int col);  // an absolute move
  int Bottom() const { return rows_ - 1; }

  ByteSink sink_;
  int rows_ = 1;
  int cols_ = 1;
  bool clamped_ = false;
  // Stored by a signal handler: an int, as sig_atomic_t is where the
  // backends that resize run.
  volatile int breakRows_ = 0;
  int rowOffset_ = 0;
  // The terminal's cursor: row_ is known when rowKnown_; col_ as well when
  // colKnown_.  With wrapPending_ it stands in the last column of row_
  // after a glyph there; with scrollOwed_ as well, that row is the bottom
  // row and the shadow has scrolled up by one line that the terminal has
  // not yet (its next wrap or line feed does it).
  int row_ = 0;
  int col_ = 0;
  bool rowKnown_ = false;
  bool colKnown_ = false;
  bool wrapPending_ = false;
  bool scrollOwed_ = false;
  int attr_ = -1;  // the terminal's colours, -1 not known
};

}  // namespace terminal
