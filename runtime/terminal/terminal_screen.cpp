#include "terminal/terminal_screen.h"

#include "core/key_path.h"

#include <algorithm>
#include <cstring>

namespace terminal {
namespace {

constexpr uint16_t DefaultAttribute = ScreenRenderer::DefaultAttribute;
constexpr ScreenCell Blank{' ', false, DefaultAttribute};

// Each glyph into its cell as one word with the rest of the cell.  The
// glyphs (the sink's bytes) and the cells (the shadow's) never overlap;
// blocks of 16 of a known length let the compiler store them a vector at
// a time, and the rest go one by one.
void StoreGlyphs(char* __restrict cells, const char8_t* __restrict glyphs, int count,
                 uint32_t word) {
  int k = 0;
  for (; k + 16 <= count; k += 16) {
    for (int j = 0; j < 16; ++j) {
      const uint32_t cell = word | glyphs[k + j];
      std::memcpy(cells + (k + j) * sizeof word, &cell, sizeof word);
    }
  }
  for (; k < count; ++k) {
    const uint32_t cell = word | glyphs[k];
    std::memcpy(cells + k * sizeof word, &cell, sizeof word);
  }
}

}  // namespace

void TerminalScreen::Prepare(int rows, int cols) {
  clamped_ = cols > MaxCols;
  // On a terminal with more rows than the shadow, the screen buffer is the
  // bottom part of it: the part a shell's cursor stands in, whose bottom row
  // is where a line feed scrolls the terminal (and the rows above it with
  // the rest, into the scrollback).
  const int rowOffset = rows > MaxRows ? rows - MaxRows : 0;
  shadow_.Start(rows, cols, Blank);
  renderer_.Start(shadow_.Rows(), shadow_.Cols(), clamped_, rowOffset);
  preparedRows_ = rows;
  preparedCols_ = cols;
}

void TerminalScreen::Start(int rows, int cols, int cursorRow, int cursorCol, bool known) {
  if (rows != preparedRows_ || cols != preparedCols_) Prepare(rows, cols);
  preparedRows_ = preparedCols_ = 0;
  const int rowOffset = rows > MaxRows ? rows - MaxRows : 0;
  const int height = shadow_.Rows(), width = shadow_.Cols();
  renderer_.Sink().Drop();
  hold_.Sent();
  blankCells_ = 0;
  blankPut_ = false;
  codePage_ = OutputCodePage(InitialCodePage);
  active_ = true;

  const int row = std::clamp(cursorRow - rowOffset, 0, height - 1);
  const int col = std::max(cursorCol, 0);
  startRow_ = row;
  startCol_ = std::min(col, width);
  startScrolled_ = shadow_.LinesScrolled();
  if (!known || (clamped_ && col >= width)) {
    // The first drawing moves there.
    renderer_.CursorLost();
    cursor_ = COORD{static_cast<int16_t>(std::min(col, width - 1)), static_cast<int16_t>(row)};
  } else if (col >= width) {
    CursorWaitsToWrap(row);
  } else if (col == width - 1) {
    // In the last column a pending wrap looks the same: only the row is sure.
    renderer_.CursorInRow(row);
    cursor_ = COORD{static_cast<int16_t>(col), static_cast<int16_t>(row)};
  } else {
    renderer_.CursorAt(row, col);
    cursor_ = COORD{static_cast<int16_t>(col), static_cast<int16_t>(row)};
  }
  Arm();
}

// The terminal waits to wrap in the last column of the row: the next glyph
// goes to the start of the next row, scrolling the screen at the bottom.
void TerminalScreen::CursorWaitsToWrap(int row) {
  renderer_.WrapPendingIn(row);
  if (row < shadow_.Rows() - 1) {
    cursor_ = COORD{0, static_cast<int16_t>(row + 1)};
  } else {
    ScrollWholeScreenUp(1, Blank);
    cursor_ = COORD{0, static_cast<int16_t>(row)};
  }
}

void TerminalScreen::Stop() {
  Sync();
  active_ = false;
  Arm();
}

bool TerminalScreen::GetCursorInfo(CONSOLE_CURSOR_INFO* info) {
  if (info == nullptr) return false;
  info->dwSize = 25;
  info->bVisible = 1;
  return true;
}

// ---- The run ----------------------------------------------------------------

KEY_PATH void TerminalScreen::Sync() {
  if ((runAt_ & Held) != 0) {
    runAt_ -= Held;
    const int row = static_cast<int>(runAt_ >> 16), col = static_cast<int>(runAt_ & 0xFFFF);
    shadow_.At(row, col).ch = static_cast<uint8_t>(*renderer_.Sink().Next());
    shadow_.MarkDirty(row, col);
  }
  if (runAt_ != runFrom_) {
    // The run's glyphs are the sink's last bytes, one per cell, each cell
    // stored as one word.
    const int count = static_cast<int>(runAt_ - runFrom_);
    const int row = static_cast<int>(runFrom_ >> 16), col = static_cast<int>(runFrom_ & 0xFFFF);
    const char8_t* glyphs = renderer_.Sink().Next() - count;
    char* cells = reinterpret_cast<char*>(shadow_.Row(row) + col);
    uint32_t word;
    const ScreenCell blank{0, false, static_cast<uint16_t>(runAttr_)};
    static_assert(sizeof word == sizeof blank);
    std::memcpy(&word, &blank, sizeof word);
    StoreGlyphs(cells, glyphs, count, word);
    renderer_.GlyphsWritten(row, col + count - 1);
    runFrom_ = runAt_;
  }
}

KEY_PATH void TerminalScreen::Arm() {
  runAt_ = runEnd_ = runFrom_ = ScreenRenderer::Nowhere;
  // On a one-row screen every cell write takes the general way, where the
  // blanking of the row is seen.
  if (!active_ || shadow_.Rows() == 1 || renderer_.Attribute() < 0) return;
  const uint64_t cell = renderer_.GlyphCell();
  if (cell == ScreenRenderer::Nowhere) return;
  if (static_cast<int>(cell & 0xFFFF) >= shadow_.Cols()) return;
  if (renderer_.Sink().Room() == 0) {
    renderer_.Sink().SendWhileDrawing();
    hold_.Sent();
  }
  const int col = static_cast<int>(cell & 0xFFFF);
  const int length = std::min(shadow_.Cols() - col, renderer_.Sink().Room());
  runAt_ = runFrom_ = cell;
  runEnd_ = cell + static_cast<uint64_t>(length);
  runAttr_ = static_cast<uint64_t>(renderer_.Attribute());
}

void TerminalScreen::EndRun() {
  Sync();
  Arm();
}

// ---- Cell writes ------------------------------------------------------------

// The cells of a write from `at` on, continuing on the next row, up to its
// length or the buffer's end: each row's part (row, first column, count,
// and the cells written before it) to `part`; the cells written.
template <typename Part>
uint32_t TerminalScreen::ForEachRowPart(COORD at, uint32_t length, Part part) {
  uint32_t n = 0;
  for (int row = at.Y, col = at.X; n < length && row < shadow_.Rows(); ++row, col = 0) {
    const int count =
        static_cast<int>(std::min<uint32_t>(length - n, static_cast<uint32_t>(shadow_.Cols() - col)));
    part(row, col, count, n);
    n += static_cast<uint32_t>(count);
  }
  return n;
}

// Consecutive cells from the position on, continuing on the next row, up to
// the end of the buffer; the cursor does not move and control bytes are
// stored like any other.
bool TerminalScreen::WriteCharacters(const char* chars, uint32_t length, COORD at,
                                     uint32_t* written) {
  Sync();
  uint32_t n = 0;
  const bool ok = active_ && chars != nullptr && Inside(at);
  if (ok) {
    if (shadow_.Rows() == 1) NoteOneRowCharacter(chars[0], length, at);
    // Row by row: the cells of each row's part, then its dirty range once.
    n = ForEachRowPart(at, length, [&](int row, int col, int count, uint32_t before) {
      ScreenCell* cells = &shadow_.At(row, col);
      for (int k = 0; k < count; ++k) {
        cells[k].ch = static_cast<uint8_t>(chars[before + k]);
        cells[k].dirty = true;
      }
      shadow_.NoteDirty(row, col, col + count - 1);
    });
  }
  Arm();
  if (written != nullptr) *written = n;
  return ok;
}

bool TerminalScreen::WriteAttributes(const uint16_t* attributes, uint32_t length, COORD at,
                                     uint32_t* written) {
  Sync();
  uint32_t n = 0;
  const bool ok = active_ && attributes != nullptr && Inside(at);
  if (ok) {
    // Row by row; only cells whose attribute changes become dirty.
    n = ForEachRowPart(at, length, [&](int row, int col, int count, uint32_t before) {
      ScreenCell* cells = &shadow_.At(row, col);
      int first = shadow_.Cols(), last = -1;
      for (int k = 0; k < count; ++k) {
        if (cells[k].attr == attributes[before + k]) continue;
        cells[k].attr = attributes[before + k];
        cells[k].dirty = true;
        if (first > last) first = col + k;
        last = col + k;
      }
      if (first <= last) shadow_.NoteDirty(row, first, last);
    });
    if (shadow_.Rows() == 1) NoteOneRowAttribute(attributes[0], length, at);
  }
  Arm();
  if (written != nullptr) *written = n;
  return ok;
}

void TerminalScreen::NoteOneRowCharacter(char c, uint32_t length, COORD at) {
  if (length == 1 && c == ' ' && at.Y == 0 && at.X == blankCells_ && !blankPut_) {
    // The row as it stands is what scrolls away: it is drawn first.
    if (at.X == 0) renderer_.DrawDirty(shadow_);
    blankPut_ = true;
  } else {
    blankCells_ = 0;
    blankPut_ = false;
  }
}

void TerminalScreen::NoteOneRowAttribute(uint16_t attr, uint32_t length, COORD at) {
  if (!blankPut_ || length != 1 || at.Y != 0 || at.X != blankCells_ ||
      (blankCells_ > 0 && attr != blankAttr_)) {
    blankCells_ = 0;
    blankPut_ = false;
    return;
  }
  blankPut_ = false;
  blankAttr_ = attr;
  if (++blankCells_ < shadow_.Cols()) return;
  // The whole row is blank now: the terminal scrolls it away instead of
  // drawing the blanks.
  blankCells_ = 0;
  ScreenCell* cells = shadow_.Row(0);
  for (int c = 0; c < shadow_.Cols(); ++c) cells[c].dirty = false;
  shadow_.ClearDirtyRow(0);
  shadow_.ClearDirty();
  ScrollWholeScreenUp(1, ScreenCell{' ', false, attr});
}

// ---- Scrolling --------------------------------------------------------------

void TerminalScreen::ScrollWholeScreenUp(int lines, ScreenCell fill) {
  shadow_.MoveRowsUp(0, shadow_.Rows() - 1, lines, fill);
  renderer_.ScreenScrolledUp(lines);
  // The terminal brings in blank rows in its own colours; a fill of another
  // kind is drawn over them.
  if (fill.ch == ' ' && fill.attr == DefaultAttribute) return;
  for (int r = std::max(0, shadow_.Rows() - lines); r < shadow_.Rows(); ++r) {
    for (int c = 0; c < shadow_.Cols(); ++c) shadow_.MarkDirty(r, c);
  }
}

// The scroll rectangle's content moves to the destination; cells of the
// clip rectangle that it leaves take the fill; nothing outside the clip
// rectangle changes.  Moving full-width rows up uses the terminal's own
// scrolling, so lines leaving the top of the screen go into its scrollback.
bool TerminalScreen::Scroll(const SMALL_RECT& scroll, const SMALL_RECT* clip, COORD destination,
                            const CHAR_INFO& fill) {
  Sync();
  blankCells_ = 0;
  blankPut_ = false;
  const int cols = shadow_.Cols(), rows = shadow_.Rows();
  ScrollArea area;
  if (!active_ || !ClipScroll(scroll, clip, destination, cols, rows, &area)) {
    Arm();
    return false;
  }
  const CellRect& source = area.source;
  const CellRect& bounds = area.bounds;
  const int dx = area.dx, dy = area.dy;
  const ScreenCell fillCell{static_cast<uint8_t>(fill.AsciiChar), false, fill.Attributes};

  // What was drawn so far goes out first, at the cells where it was drawn.
  renderer_.DrawDirty(shadow_);

  // The terminal's own scrolling moves whole rows of the whole terminal;
  // on one wider than the shadow the cells are drawn instead.
  const bool fullWidth = !clamped_ && source.left == 0 && source.right == cols - 1 && bounds.left == 0 &&
                         bounds.right == cols - 1 && dx == 0;
  const bool regionUp = fullWidth && dy < 0 && destination.Y == bounds.top &&
                        source.bottom == bounds.bottom && source.top > bounds.top;
  if (!regionUp) {
    shadow_.MoveRect(area, fillCell);
  } else if (bounds.top == 0 && bounds.bottom == rows - 1) {
    ScrollWholeScreenUp(-dy, fillCell);
  } else {
    const int lines = -dy;
    shadow_.MoveRowsUp(bounds.top, bounds.bottom, lines, fillCell);
    renderer_.RegionScrolledUp(bounds.top, bounds.bottom, lines);
    if (fillCell.ch != ' ' || fillCell.attr != DefaultAttribute) {
      for (int r = std::max(bounds.top, bounds.bottom - lines + 1); r <= bounds.bottom; ++r) {
        for (int c = 0; c < cols; ++c) shadow_.MarkDirty(r, c);
      }
    }
  }
  Arm();
  return true;
}

// ---- The cursor and sending -------------------------------------------------

// The end of a driver call: what it drew goes into the sink; the terminal's
// cursor is placed when the bytes go out.
bool TerminalScreen::PlaceCursor(COORD at) {
  Sync();
  blankCells_ = 0;
  blankPut_ = false;
  if (!active_ || !Inside(at)) {
    Arm();
    return false;
  }
  cursor_ = at;
  renderer_.DrawDirty(shadow_);
  Arm();
  return true;
}

KEY_PATH void TerminalScreen::SendAll() {
  Sync();
  // After a run of typed or written glyphs nothing is dirty and the
  // cursor stands behind them already.
  if (active_) {
    if (shadow_.AnyDirty()) renderer_.DrawDirty(shadow_);
    if (!renderer_.CursorRestsAt(cursor_.Y, cursor_.X)) renderer_.PlaceCursor(cursor_.Y, cursor_.X);
  }
  renderer_.Sink().Send();
  hold_.Sent();
  Arm();
}

void TerminalScreen::SendWhileDrawing() {
  Sync();
  renderer_.Sink().SendWhileDrawing();
  hold_.Sent();
  Arm();
}

void TerminalScreen::ForgetTerminalState() {
  Sync();
  renderer_.CursorLost();
  renderer_.ColoursLost();
  if (active_) {
    // The start moved up with every line the screen scrolled.
    const uint32_t scrolled = shadow_.LinesScrolled() - startScrolled_;
    int row = 0, col = 0;
    if (scrolled <= static_cast<uint32_t>(startRow_)) {
      row = startRow_ - static_cast<int>(scrolled);
      col = startCol_;
    }
    for (int r = row; r < shadow_.Rows(); ++r) {
      for (int c = r == row ? col : 0; c < shadow_.Cols(); ++c) shadow_.MarkDirty(r, c);
    }
  }
  Arm();
}

}  // namespace terminal
