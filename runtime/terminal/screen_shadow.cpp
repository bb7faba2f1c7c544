#include "terminal/screen_shadow.h"

#include <cstring>

namespace terminal {

void ScreenShadow::Start(int rows, int cols, ScreenCell fill) {
  rows_ = rows < 1 ? 1 : rows > MaxRows ? MaxRows : rows;
  cols_ = cols < 1 ? 1 : cols > MaxCols ? MaxCols : cols;
  top_ = 0;
  linesScrolled_ = 0;
  for (int r = 0; r < rows_; ++r) FillRow(r, fill);
  for (int r = 0; r < MaxRows; ++r) ClearDirtyRow(r);
  ClearDirty();
}

// Each cell as one word: a cell's bytes may alias anything, so a store of
// the cell's fields would reload the width at every cell.  Blocks of 16 of
// a known length let the compiler store them a vector at a time.
void ScreenShadow::FillRow(int row, ScreenCell fill) {
  uint32_t word;
  static_assert(sizeof word == sizeof fill);
  std::memcpy(&word, &fill, sizeof word);
  char* cells = reinterpret_cast<char*>(Row(row));
  const int n = cols_;
  int c = 0;
  for (; c + 16 <= n; c += 16) {
    for (int j = 0; j < 16; ++j) std::memcpy(cells + (c + j) * sizeof word, &word, sizeof word);
  }
  for (; c < n; ++c) std::memcpy(cells + c * sizeof word, &word, sizeof word);
}

void ScreenShadow::MoveRowsUp(int top, int bottom, int lines, ScreenCell fill) {
  if (lines <= 0 || top > bottom) return;
  if (lines > bottom - top + 1) lines = bottom - top + 1;
  if (top == 0 && bottom == rows_ - 1) {
    top_ = (top_ + lines) % rows_;
    linesScrolled_ += static_cast<uint32_t>(lines);
  } else {
    for (int r = top; r + lines <= bottom; ++r) {
      std::memcpy(Row(r), Row(r + lines), sizeof(ScreenCell) * static_cast<unsigned>(cols_));
    }
  }
  for (int r = bottom - lines + 1; r <= bottom; ++r) FillRow(r, fill);
}

void ScreenShadow::MoveRect(const ScrollArea& area, ScreenCell fill) {
  ScreenCell* before = storage_->before;
  ScrollCells(
      area, [this](int col, int row) -> ScreenCell& { return At(row, col); },
      [this, before](int col, int row) -> ScreenCell& { return before[row * cols_ + col]; }, fill,
      [this](int col, int row) { MarkDirty(row, col); });
}

}  // namespace terminal
