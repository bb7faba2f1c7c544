// The shadow of a terminal's screen: a cell (character, attribute, whether
// it waits to be drawn) for every position, so that reading the screen or
// scrolling it never needs a round trip to the terminal.  The rows are a
// ring: scrolling the whole screen up moves the index of its top row and
// blanks the rows that come in at the bottom.  Which cells wait to be drawn
// is kept per row as the range between the first and last of them.
#pragma once

#include <cstdint>

#include "terminal/cell_scroll.h"

namespace terminal {

struct ScreenCell {
  uint8_t ch;
  bool dirty;  // changed since it was last drawn
  uint16_t attr;
};

class ScreenShadow {
 public:
  static constexpr int MaxRows = 256;
  static constexpr int MaxCols = 512;

  // The cells, kept apart from the shadow so that they are zero-filled
  // storage whose pages are touched only as far as the screen uses them.
  struct Storage {
    ScreenCell cells[MaxRows * MaxCols];
    ScreenCell before[MaxRows * MaxCols];  // a rectangle's cells before it moves
  };

  constexpr explicit ScreenShadow(Storage& storage) : storage_(&storage) {}

  // A screen of rows x cols (each within 1 and its maximum) of fill cells.
  void Start(int rows, int cols, ScreenCell fill);

  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  // The cells of a row (0-based, below Rows()), left to right.
  ScreenCell* Row(int row) {
    int stored = top_ + row;
    if (stored >= rows_) stored -= rows_;
    return &storage_->cells[stored * cols_];
  }
  ScreenCell& At(int row, int col) { return Row(row)[col]; }

  // Cells waiting to be drawn.
  void MarkDirty(int row, int col) {
    At(row, col).dirty = true;
    NoteDirty(row, col, col);
  }
  // Cells first to last of a row are marked already: their range is noted.
  void NoteDirty(int row, int first, int last) {
    if (first < dirtyFirst_[row]) dirtyFirst_[row] = static_cast<int16_t>(first);
    if (last > dirtyLast_[row]) dirtyLast_[row] = static_cast<int16_t>(last);
    if (row < dirtyTop_) dirtyTop_ = row;
    if (row > dirtyBottom_) dirtyBottom_ = row;
  }
  bool AnyDirty() const { return dirtyBottom_ >= 0; }
  int DirtyTop() const { return dirtyTop_; }
  int DirtyBottom() const { return dirtyBottom_; }
  int DirtyFirst(int row) const { return dirtyFirst_[row]; }
  int DirtyLast(int row) const { return dirtyLast_[row]; }
  // The rows' ranges are forgotten (their cells' marks are the caller's).
  void ClearDirtyRow(int row) {
    dirtyFirst_[row] = MaxCols;
    dirtyLast_[row] = -1;
  }
  void ClearDirty() {
    dirtyTop_ = MaxRows;
    dirtyBottom_ = -1;
  }

  // Whole rows top..bottom move up by `lines` (the top ones are lost) and
  // the rows they leave take the fill; nothing is marked.  The whole screen
  // moves by the ring's index.
  void MoveRowsUp(int top, int bottom, int lines, ScreenCell fill);
  // How many lines the whole screen has moved up since the start.
  uint32_t LinesScrolled() const { return linesScrolled_; }
  // The cells of a scroll's area move as the console's scroll moves them
  // (cell_scroll.h).  Every cell that changes is marked.
  void MoveRect(const ScrollArea& area, ScreenCell fill);
  void FillRow(int row, ScreenCell fill);

 private:
  Storage* storage_;
  int rows_ = 1;
  int cols_ = 1;
  int top_ = 0;  // the stored row of the screen's top row
  uint32_t linesScrolled_ = 0;
  int dirtyTop_ = MaxRows;  // the rows between which cells may be dirty
  int dirtyBottom_ = -1;
  int16_t dirtyFirst_[MaxRows] = {};
  int16_t dirtyLast_[MaxRows] = {};
};

}  // namespace terminal
