#include "terminal/screen_renderer.h"

#include "core/key_path.h"
#include "terminal/cp1252.h"
#include "terminal/sequences.h"

namespace terminal {
namespace {

// Console colour bits (blue 1, green 2, red 4) to the ANSI colour order.
int AnsiColour(int consoleColour) {
  return ((consoleColour & 1) ? 4 : 0) | (consoleColour & 2) | ((consoleColour & 4) ? 1 : 0);
}

}  // namespace

void ScreenRenderer::Start(int rows, int cols, bool clamped, int rowOffset) {
  rows_ = rows;
  cols_ = cols;
  clamped_ = clamped;
  rowOffset_ = rowOffset;
  CursorLost();
  attr_ = -1;
}

KEY_PATH void ScreenRenderer::CursorAt(int row, int col) {
  row_ = row;
  col_ = col;
  rowKnown_ = colKnown_ = true;
  wrapPending_ = scrollOwed_ = false;
}

KEY_PATH void ScreenRenderer::CursorInRow(int row) {
  row_ = row;
  rowKnown_ = true;
  colKnown_ = wrapPending_ = scrollOwed_ = false;
}

KEY_PATH void ScreenRenderer::WrapPendingIn(int row) {
  CursorInRow(row);
  col_ = cols_ - 1;
  wrapPending_ = true;
}

void ScreenRenderer::CursorLost() {
  rowKnown_ = colKnown_ = wrapPending_ = scrollOwed_ = false;
}

KEY_PATH uint64_t ScreenRenderer::GlyphCell() const {
  if (colKnown_) return Packed(row_, col_);
  if (!wrapPending_ || breakRows_ != 0) return Nowhere;
  // The wrap brings in a row at the bottom in the colours in force.
  if (scrollOwed_) return attr_ == DefaultAttribute ? Packed(row_, 0) : Nowhere;
  return row_ < Bottom() ? Packed(row_ + 1, 0) : Nowhere;
}

KEY_PATH void ScreenRenderer::GlyphsWritten(int row, int col) {
  if (col == cols_ - 1 && !clamped_ && breakRows_ == 0) {
    WrapPendingIn(row);
  } else {
    CursorAt(row, col + 1);
  }
}

void ScreenRenderer::SettleScroll() {
  if (!scrollOwed_) return;
  // CR ends the pending wrap; LF from the left edge of the bottom row
  // scrolls and leaves the cursor at the left edge, with or without the
  // line discipline's CR.
  UseAttribute(DefaultAttribute);
  sink_.Append(seq::FreshLine, sizeof seq::FreshLine - 1);
  CursorAt(Bottom(), 0);
}

void ScreenRenderer::ScreenScrolledUp(int lines) {
  if (lines == 1 && wrapPending_ && !scrollOwed_ && row_ == Bottom()) {
    scrollOwed_ = true;
    return;
  }
  MoveTo(Bottom(), 0);
  // The terminal brings in blank rows in the colours in force.
  UseAttribute(DefaultAttribute);
  for (int i = 0; i < lines; ++i) sink_.Append(seq::LineFeed);
}

void ScreenRenderer::RegionScrolledUp(int top, int bottom, int lines) {
  SettleScroll();
  UseAttribute(DefaultAttribute);
  // Setting the region homes the cursor.
  AppendCsi(top + rowOffset_ + 1, bottom + rowOffset_ + 1, seq::ScrollRegionFinal);
  CursorLost();
  MoveTo(bottom, 0);
  for (int i = 0; i < lines; ++i) sink_.Append(seq::LineFeed);
  sink_.Append(seq::ScrollRegionReset, sizeof seq::ScrollRegionReset - 1);
  CursorLost();
}

void ScreenRenderer::AppendNumber(int value) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && n < 12);
  while (n > 0) sink_.Append(digits[--n]);
}

void ScreenRenderer::AppendCsi(int a, int b, char final) {
  sink_.Append(seq::Csi, sizeof seq::Csi - 1);
  AppendNumber(a);
  if (b >= 0) {
    sink_.Append(';');
    AppendNumber(b);
  }
  sink_.Append(final);
}

void ScreenRenderer::Home(int row, int col) {
  AppendCsi(row + rowOffset_ + 1, col + 1, seq::CursorPositionFinal);
}

// The shortest move the terminal is sure to make: within the row by CR, BS
// or a relative move; to the start of the row below by CR LF; anywhere else
// by absolute position.  A line feed only where it cannot scroll.  From a
// pending wrap, only CR, CR LF and the absolute move, which every terminal
// makes alike.
void ScreenRenderer::MoveTo(int row, int col) {
  SettleScroll();
  if (colKnown_ && row == row_) {
    if (col == col_) return;
    if (col == 0) {
      sink_.Append(seq::CarriageReturn);
    } else if (col == col_ - 1) {
      sink_.Append(seq::Backspace);
    } else if (col < col_) {
      AppendCsi(col_ - col, -1, seq::CursorBackFinal);
    } else {
      AppendCsi(col - col_, -1, seq::CursorForwardFinal);
    }
  } else if (rowKnown_ && col == 0 && row == row_) {
    sink_.Append(seq::CarriageReturn);
  } else if (rowKnown_ && col == 0 && row == row_ + 1 && row_ < Bottom()) {
    sink_.Append(seq::FreshLine, sizeof seq::FreshLine - 1);
  } else {
    Home(row, col);
  }
  CursorAt(row, col);
}

// Attribute 7 is the terminal's own colours; every other attribute is drawn
// on the 16 ANSI colours (intensity 8 as the bright ones).
void ScreenRenderer::UseAttribute(uint16_t attr) {
  attr &= 0xFF;
  if (attr_ == attr) return;
  if (attr == DefaultAttribute) {
    sink_.Append(seq::DefaultColours, sizeof seq::DefaultColours - 1);
  } else {
    const int fg = attr & 0x0F, bg = (attr >> 4) & 0x0F;
    AppendCsi((fg & 8 ? seq::BrightForegroundBase : seq::ForegroundBase) + AnsiColour(fg),
              (bg & 8 ? seq::BrightBackgroundBase : seq::BackgroundBase) + AnsiColour(bg),
              seq::GraphicsFinal);
  }
  attr_ = attr;
}

void ScreenRenderer::DrawDirty(ScreenShadow& shadow) {
  if (!shadow.AnyDirty()) return;
  for (int row = shadow.DirtyTop(); row <= shadow.DirtyBottom(); ++row) {
    const int last = shadow.DirtyLast(row);
    ScreenCell* cells = shadow.Row(row);
    for (int col = shadow.DirtyFirst(row); col <= last; ++col) {
      ScreenCell* cell = &cells[col];
      if (!cell->dirty) continue;
      const uint16_t attr = cell->attr;
      // A glyph in other colours than the terminal's own may not bring in
      // the row that a wrap scrolls up.
      if (GlyphCell() != Packed(row, col) || (scrollOwed_ && (attr & 0xFF) != DefaultAttribute)) {
        MoveTo(row, col);
      }
      UseAttribute(attr);
      // A run of dirty cells in one colour goes out glyph after glyph;
      // printable ASCII is its own glyph and its own UTF-8 byte.
      for (;;) {
        cell->dirty = false;
        if (cell->ch >= 0x20 && cell->ch < 0x7F) {
          sink_.Append(static_cast<char>(cell->ch));
        } else {
          char utf8[4];
          sink_.Append(utf8, cp1252::EncodeUtf8(cp1252::DisplayCharacter(cell->ch), utf8));
        }
        if (col == last || !cell[1].dirty || cell[1].attr != attr) break;
        ++col;
        ++cell;
      }
      GlyphsWritten(row, col);
    }
    shadow.ClearDirtyRow(row);
  }
  shadow.ClearDirty();
}

void ScreenRenderer::PlaceCursor(int row, int col) {
  UseAttribute(DefaultAttribute);
  MoveTo(row, col);
}

}  // namespace terminal
