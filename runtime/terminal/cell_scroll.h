// The console's scroll of a rectangle of cells, as every screen that keeps
// cells does it: the terminal's shadow, the page's screen and the tests'
// memory console.  The scroll rectangle and the clip rectangle (the whole
// buffer when there is none) are cut to the buffer; the rectangle's cells
// move by the destination's offset from the rectangle's corner.  The cells
// of the rectangle inside the clip take the fill first; the moved cells then
// land on top wherever they fall inside the clip.  Nothing outside the clip
// changes.
#pragma once

#include "terminal/records.h"

namespace terminal {

// Cells left..right of rows top..bottom, inclusive.
struct CellRect {
  int left, top, right, bottom;
  constexpr bool Contains(int col, int row) const {
    return col >= left && col <= right && row >= top && row <= bottom;
  }
};

struct ScrollArea {
  CellRect source;  // the scroll rectangle, inside the buffer
  CellRect bounds;  // the clip rectangle, inside the buffer
  int dx, dy;       // how far the cells move
};

// The area a scroll covers on a buffer of cols x rows; false when the
// scroll rectangle has no cell in the buffer.
constexpr bool ClipScroll(const SMALL_RECT& scroll, const SMALL_RECT* clip, COORD destination, int cols,
                          int rows, ScrollArea* area) {
  const auto inside = [cols, rows](const SMALL_RECT& r) {
    return CellRect{r.Left < 0 ? 0 : r.Left, r.Top < 0 ? 0 : r.Top, r.Right >= cols ? cols - 1 : r.Right,
                    r.Bottom >= rows ? rows - 1 : r.Bottom};
  };
  area->source = inside(scroll);
  area->bounds = clip != nullptr ? inside(*clip) : CellRect{0, 0, cols - 1, rows - 1};
  area->dx = destination.X - scroll.Left;
  area->dy = destination.Y - scroll.Top;
  return area->source.left <= area->source.right && area->source.top <= area->source.bottom;
}

// Moves the cells of `area`: cell(col, row) is the buffer's cell (a
// reference), saved(col, row) a scratch cell of the same type that keeps a
// source cell while the move overwrites it, and changed(col, row) is told
// of every cell that takes the fill or a moved cell.
template <typename Cell, typename CellAt, typename SavedAt, typename Changed>
void ScrollCells(const ScrollArea& area, CellAt cell, SavedAt saved, const Cell& fill, Changed changed) {
  const CellRect& s = area.source;
  for (int row = s.top; row <= s.bottom; ++row) {
    for (int col = s.left; col <= s.right; ++col) saved(col, row) = cell(col, row);
  }
  for (int row = s.top; row <= s.bottom; ++row) {
    for (int col = s.left; col <= s.right; ++col) {
      if (!area.bounds.Contains(col, row)) continue;
      cell(col, row) = fill;
      changed(col, row);
    }
  }
  for (int row = s.top; row <= s.bottom; ++row) {
    for (int col = s.left; col <= s.right; ++col) {
      const int toCol = col + area.dx, toRow = row + area.dy;
      if (!area.bounds.Contains(toCol, toRow)) continue;
      cell(toCol, toRow) = saved(col, row);
      changed(toCol, toRow);
    }
  }
}

}  // namespace terminal
