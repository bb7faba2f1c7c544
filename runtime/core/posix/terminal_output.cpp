#include "core/posix/terminal_output.h"

#include <time.h>

#include <algorithm>
#include <cstring>

#include "core/terminal/cp1252.h"
#include "core/posix/restore.h"
#include "core/terminal/sequences.h"

namespace platform {
namespace {

constexpr uint16_t DefaultAttribute = 7;  // light grey on black: the terminal's own colours
constexpr uint8_t Blank = ' ';

// The clock for the hold limit, read every few driver calls: the coarse one
// is a few times cheaper, and its few milliseconds of resolution are enough.
uint32_t CoarseNowMs() {
  timespec now;
#ifdef CLOCK_MONOTONIC_COARSE
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
#else
  clock_gettime(CLOCK_MONOTONIC, &now);
#endif
  return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// Console colour bits (blue 1, green 2, red 4) to the ANSI colour order.
int AnsiColour(int consoleColour) {
  return ((consoleColour & 1) ? 4 : 0) | (consoleColour & 2) | ((consoleColour & 4) ? 1 : 0);
}

}  // namespace

TerminalScreen* ActiveTerminal = nullptr;

void InstallTerminalOutput(TerminalOutput* terminal) {
  InstallConsoleBackends(terminal, nullptr);
  ActiveTerminal = terminal;
}

void TerminalOutput::Replaced() { ActiveTerminal = nullptr; }

void TerminalScreen::Start(int fd, int rows, int cols, int cursorRow, int cursorCol, bool known) {
  fd_ = fd;
  rows_ = rows < 1 ? 1 : rows > MaxRows ? MaxRows : rows;
  cols_ = cols < 1 ? 1 : cols > MaxCols ? MaxCols : cols;
  clamped_ = cols > MaxCols;
  // On a terminal with more rows than the shadow, the screen buffer is the
  // bottom part of it: the part a shell's cursor stands in, whose bottom row
  // is where a line feed scrolls the terminal (and the rows above it with
  // the rest, into the scrollback).
  rowOffset_ = rows > MaxRows ? rows - MaxRows : 0;
  cursorRow -= rowOffset_;
  for (int i = 0; i < rows_ * cols_; ++i) shadow_.cells[i] = Cell{Blank, false, DefaultAttribute};
  for (int r = 0; r < MaxRows; ++r) {
    shadow_.dirtyFirst[r] = MaxCols;
    shadow_.dirtyLast[r] = -1;
  }
  dirtyTop_ = MaxRows;
  dirtyBottom_ = -1;
  cursorRow = cursorRow < 0 ? 0 : cursorRow >= rows_ ? rows_ - 1 : cursorRow;
  cursorCol = cursorCol < 0 ? 0 : cursorCol >= cols_ ? cols_ - 1 : cursorCol;
  cursor_ = COORD{static_cast<int16_t>(cursorCol), static_cast<int16_t>(cursorRow)};
  termPositionKnown_ = termRowKnown_ = known;
  cursorSet_ = !known;
  termRow_ = cursorRow;
  termCol_ = cursorCol;
  termAttr_ = -1;
  drawn_ = false;
  held_ = nullptr;
  pendingLength_ = 0;
  SyncDrawAt();
}

bool TerminalScreen::GetScreenBufferInfo(CONSOLE_SCREEN_BUFFER_INFO* info) {
  return ReadScreenBufferInfo(info);
}

bool TerminalScreen::GetCursorInfo(CONSOLE_CURSOR_INFO* info) {
  if (info == nullptr) return false;
  info->dwSize = 25;
  info->bVisible = 1;
  return true;
}

bool TerminalScreen::SetCursorPosition(COORD position) { return PlaceCursor(position); }

// Consecutive cells from the position on, continuing on the next row, up to
// the end of the buffer; the cursor does not move and control bytes are
// stored like any other.
bool TerminalScreen::WriteCharacters(const char* chars, uint32_t length, COORD position,
                                     uint32_t* written) {
  // The console driver puts one character at a time: that case goes first.
  if (length == 1 && chars != nullptr && WriteCell(chars[0], position)) {
    if (written != nullptr) *written = 1;
    return true;
  }
  if (held_ != nullptr) Settle();
  uint32_t n = 0;
  if (chars != nullptr && Inside(position)) {
    // Row by row: the cells of each row's part, then its dirty range once.
    for (int row = position.Y, col = position.X; n < length && row < rows_; ++row, col = 0) {
      const int count = static_cast<int>(std::min<uint32_t>(length - n, static_cast<uint32_t>(cols_ - col)));
      Cell* cells = &At(row, col);
      for (int k = 0; k < count; ++k) {
        cells[k].ch = static_cast<uint8_t>(chars[n + k]);
        cells[k].dirty = true;
      }
      MarkDirtyRange(row, col, col + count - 1);
      n += static_cast<uint32_t>(count);
    }
  }
  if (written != nullptr) *written = n;
  return chars != nullptr && Inside(position);
}

bool TerminalScreen::WriteAttributes(const uint16_t* attributes, uint32_t length, COORD position,
                                     uint32_t* written) {
  if (length == 1 && attributes != nullptr && WriteCellAttribute(attributes[0], position)) {
    if (written != nullptr) *written = 1;
    return true;
  }
  if (held_ != nullptr) Settle();
  uint32_t n = 0;
  if (attributes != nullptr && Inside(position)) {
    // Row by row; only cells whose attribute changes become dirty.
    for (int row = position.Y, col = position.X; n < length && row < rows_; ++row, col = 0) {
      const int count = static_cast<int>(std::min<uint32_t>(length - n, static_cast<uint32_t>(cols_ - col)));
      Cell* cells = &At(row, col);
      int first = cols_, last = -1;
      for (int k = 0; k < count; ++k) {
        if (cells[k].attr == attributes[n + k]) continue;
        cells[k].attr = attributes[n + k];
        cells[k].dirty = true;
        if (first > last) first = col + k;
        last = col + k;
      }
      if (first <= last) MarkDirtyRange(row, first, last);
      n += static_cast<uint32_t>(count);
    }
  }
  if (written != nullptr) *written = n;
  return attributes != nullptr && Inside(position);
}

TerminalScreen::Rect TerminalScreen::Clip(const SMALL_RECT& r) const {
  Rect c{r.Left, r.Top, r.Right, r.Bottom};
  if (c.left < 0) c.left = 0;
  if (c.top < 0) c.top = 0;
  if (c.right >= cols_) c.right = cols_ - 1;
  if (c.bottom >= rows_) c.bottom = rows_ - 1;
  return c;
}

// The scroll rectangle's content moves to the destination; cells of the
// clip rectangle that it leaves take the fill; nothing outside the clip
// rectangle changes.  Moving full-width rows up uses the terminal's own
// scrolling, so lines leaving the top of the screen go into its scrollback.
bool TerminalScreen::Scroll(const SMALL_RECT& scroll, const SMALL_RECT* clip, COORD destination,
                            const CHAR_INFO& fill) {
  if (held_ != nullptr) Settle();
  const bool scrolled = ScrollCells(scroll, clip, destination, fill);
  SyncDrawAt();
  return scrolled;
}

bool TerminalScreen::ScrollCells(const SMALL_RECT& scroll, const SMALL_RECT* clip,
                                 COORD destination, const CHAR_INFO& fill) {
  const Rect source = Clip(scroll);
  const Rect bounds = clip != nullptr ? Clip(*clip) : Rect{0, 0, cols_ - 1, rows_ - 1};
  if (source.left > source.right || source.top > source.bottom) return false;
  const int dx = destination.X - source.left;
  const int dy = destination.Y - source.top;
  const auto inBounds = [&](int row, int col) {
    return row >= bounds.top && row <= bounds.bottom && col >= bounds.left && col <= bounds.right;
  };
  const uint8_t fillChar = static_cast<uint8_t>(fill.AsciiChar);

  // What was drawn so far goes out first, at the cells where it was drawn.
  DrawDirty();

  // The terminal's own scrolling moves whole rows of the whole terminal;
  // on one larger than the shadow the cells are drawn instead.
  const bool fullWidth = !clamped_ && source.left == 0 && source.right == cols_ - 1 && bounds.left == 0 &&
                         bounds.right == cols_ - 1 && dx == 0;
  const bool regionUp = fullWidth && dy < 0 && destination.Y == bounds.top &&
                        source.bottom == bounds.bottom && source.top > bounds.top;

  if (regionUp) {
    // Whole rows move up: one move of the rows' cells, then the rows that
    // the move uncovered take the fill.
    const int moved = source.bottom - source.top + 1;
    std::memmove(&At(bounds.top, 0), &At(source.top, 0), sizeof(Cell) * cols_ * moved);
    const int firstUncovered = std::max(source.top, bounds.top + moved);
    // Each cell as one word: a cell's bytes may alias anything, so a
    // cell-by-cell store would reload the width at every cell.
    uint32_t blank;
    const Cell fillCell{fillChar, false, fill.Attributes};
    static_assert(sizeof blank == sizeof fillCell);
    std::memcpy(&blank, &fillCell, sizeof blank);
    for (int r = firstUncovered; r <= source.bottom; ++r) {
      char* row = reinterpret_cast<char*>(&At(r, 0));
      for (int c = 0, n = cols_; c < n; ++c) std::memcpy(row + c * sizeof blank, &blank, sizeof blank);
    }
  } else {
    for (int r = source.top; r <= source.bottom; ++r) {
      for (int c = source.left; c <= source.right; ++c) shadow_.before[r * cols_ + c] = At(r, c);
    }
    for (int r = source.top; r <= source.bottom; ++r) {
      for (int c = source.left; c <= source.right; ++c) {
        if (!inBounds(r, c)) continue;
        At(r, c).ch = fillChar;
        At(r, c).attr = fill.Attributes;
        MarkDirty(r, c);
      }
    }
    for (int r = source.top; r <= source.bottom; ++r) {
      for (int c = source.left; c <= source.right; ++c) {
        const int tr = r + dy, tc = c + dx;
        if (tr < 0 || tc < 0 || tr >= rows_ || tc >= cols_ || !inBounds(tr, tc)) continue;
        At(tr, tc).ch = shadow_.before[r * cols_ + c].ch;
        At(tr, tc).attr = shadow_.before[r * cols_ + c].attr;
        MarkDirty(tr, tc);
      }
    }
  }
  if (!regionUp) return true;

  const int lines = -dy;
  const bool wholeScreen = bounds.top == 0 && bounds.bottom == rows_ - 1;
  UseAttribute(DefaultAttribute);
  if (!wholeScreen) {
    AppendCsi(bounds.top + rowOffset_ + 1, bounds.bottom + rowOffset_ + 1, seq::ScrollRegionFinal);
    termPositionKnown_ = termRowKnown_ = false;  // setting the region homes the cursor
  }
  MoveTo(bounds.bottom, 0);
  for (int i = 0; i < lines; ++i) Append(&seq::LineFeed, 1);
  if (!wholeScreen) {
    Append(seq::ScrollRegionReset, sizeof seq::ScrollRegionReset - 1);
    termPositionKnown_ = termRowKnown_ = false;
  } else {
    // LF from column 1 of the bottom row: the screen scrolls and the cursor
    // stays in column 1, whether or not the line discipline adds a CR.
    termPositionKnown_ = termRowKnown_ = true;
    termRow_ = bounds.bottom;
    termCol_ = 0;
  }
  // The terminal brings in blank rows in its own colours; a fill of another
  // kind is drawn over them.
  if (fillChar == Blank && fill.Attributes == DefaultAttribute) return true;
  for (int r = bounds.bottom - lines + 1; r <= bounds.bottom; ++r) {
    if (r < bounds.top) continue;
    for (int c = 0; c < cols_; ++c) {
      if (At(r, c).ch != Blank || At(r, c).attr != DefaultAttribute) MarkDirty(r, c);
    }
  }
  return true;
}

void TerminalScreen::FlushPending() {
  Flush();
  Send();
  // Bytes written through a handle come next and move the terminal's cursor.
  termPositionKnown_ = termRowKnown_ = false;
  SyncDrawAt();
}

// The terminal shows handle writes as a teletype with autowrap off: the
// shadow follows it, so that the next driver call starts where the text
// ended.  Only the text of a report comes this way; a byte of a UTF-8
// character is one cell at its first byte.
void TerminalScreen::DeviceWritten(const char* bytes, uint32_t count) {
  if (held_ != nullptr) Settle();
  int row = cursor_.Y, col = cursor_.X;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t b = static_cast<uint8_t>(bytes[i]);
    if (b == '\r') {
      col = 0;
    } else if (b == '\n') {
      if (lineFeedReturns_) col = 0;
      if (row < rows_ - 1) {
        ++row;
      } else {
        for (int r = 0; r + 1 < rows_; ++r) {
          for (int c = 0; c < cols_; ++c) At(r, c) = At(r + 1, c);
        }
        for (int c = 0; c < cols_; ++c) At(rows_ - 1, c) = Cell{Blank, false, DefaultAttribute};
      }
    } else if (b == '\b') {
      if (col > 0) --col;
    } else if (b == '\t') {
      col = (col / 8 + 1) * 8;
      if (col >= cols_) col = cols_ - 1;
    } else if (b >= 0x20 && (b < 0x80 || b >= 0xC0)) {
      At(row, col) = Cell{b < 0x80 ? b : static_cast<uint8_t>('?'), false, DefaultAttribute};
      if (col < cols_ - 1) ++col;
    }
  }
  cursor_ = COORD{static_cast<int16_t>(col), static_cast<int16_t>(row)};
  termPositionKnown_ = termRowKnown_ = false;
  SyncDrawAt();
}

void TerminalScreen::Restore() {
  if (restore::Changed()) {
    Flush();
    Send();
  }
  restore::RestoreTerminal();
}

// ---- Drawing ----------------------------------------------------------------

void TerminalScreen::Append(const char* bytes, int count) {
  if (pendingLength_ + count > PendingCapacity) SendWhileDrawing();
  for (int i = 0; i < count; ++i) shadow_.pending[pendingLength_++] = bytes[i];
}

void TerminalScreen::AppendNumber(int value) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && n < 12);
  while (n > 0) Append(&digits[--n], 1);
}

void TerminalScreen::AppendCsi(int a, int b, char final) {
  Append(seq::Csi, sizeof seq::Csi - 1);
  AppendNumber(a);
  if (b >= 0) {
    Append(";", 1);
    AppendNumber(b);
  }
  Append(&final, 1);
}

// The shortest move the terminal is sure to make: within the row by CR, BS
// or a relative move; anywhere else by absolute position.  Never by LF,
// which would scroll at the bottom.
void TerminalScreen::MoveTo(int row, int col) {
  if (termPositionKnown_ && row == termRow_) {
    if (col == termCol_) return;
    if (col == 0) {
      Append(&seq::CarriageReturn, 1);
    } else if (col == termCol_ - 1) {
      Append(&seq::Backspace, 1);
    } else if (col < termCol_) {
      AppendCsi(termCol_ - col, -1, seq::CursorBackFinal);
    } else {
      AppendCsi(col - termCol_, -1, seq::CursorForwardFinal);
    }
  } else if (termRowKnown_ && col == 0 && row == termRow_) {
    Append(&seq::CarriageReturn, 1);
  } else {
    AppendCsi(row + rowOffset_ + 1, col + 1, seq::CursorPositionFinal);
  }
  termPositionKnown_ = termRowKnown_ = true;
  termRow_ = row;
  termCol_ = col;
}

// Attribute 7 is the terminal's own colours; every other attribute is drawn
// on the 16 ANSI colours (intensity 8 as the bright ones).
void TerminalScreen::UseAttribute(uint16_t attr) {
  attr &= 0xFF;
  if (termAttr_ == attr) return;
  if (attr == DefaultAttribute) {
    Append(seq::DefaultColours, sizeof seq::DefaultColours - 1);
  } else {
    const int fg = attr & 0x0F, bg = (attr >> 4) & 0x0F;
    AppendCsi((fg & 8 ? seq::BrightForegroundBase : seq::ForegroundBase) + AnsiColour(fg),
              (bg & 8 ? seq::BrightBackgroundBase : seq::BackgroundBase) + AnsiColour(bg),
              seq::GraphicsFinal);
  }
  termAttr_ = attr;
}

void TerminalScreen::DrawDirty() {
  if (held_ != nullptr) Settle();
  for (int row = dirtyTop_; row <= dirtyBottom_; ++row) {
    const int last = shadow_.dirtyLast[row];
    for (int col = shadow_.dirtyFirst[row]; col <= last; ++col) {
      Cell* cell = &At(row, col);
      if (!cell->dirty) continue;
      if (!termPositionKnown_ || row != termRow_ || col != termCol_) MoveTo(row, col);
      // A run of dirty cells in one colour goes out glyph after glyph;
      // printable ASCII is its own glyph and its own UTF-8 byte.
      const uint16_t attr = cell->attr;
      if ((attr & 0xFF) != termAttr_) UseAttribute(attr);
      for (;;) {
        cell->dirty = false;
        if (cell->ch >= 0x20 && cell->ch < 0x7F && pendingLength_ < PendingCapacity) {
          shadow_.pending[pendingLength_++] = static_cast<char>(cell->ch);
        } else {
          char utf8[4];
          Append(utf8, cp1252::EncodeUtf8(cp1252::DisplayCharacter(cell->ch), utf8));
        }
        if (col == last || !cell[1].dirty || cell[1].attr != attr) break;
        ++col;
        ++cell;
      }
      if (col + 1 < cols_) {
        termCol_ = col + 1;
      } else {
        termPositionKnown_ = false;  // at the margin terminals differ in the column
        termRowKnown_ = true;         // but not in the row: nothing wraps
      }
    }
    shadow_.dirtyFirst[row] = MaxCols;
    shadow_.dirtyLast[row] = -1;
  }
  dirtyTop_ = MaxRows;
  dirtyBottom_ = -1;
}

void TerminalScreen::Send() {
  if (pendingLength_ > 0 && fd_ >= 0) {
    restore::WriteAll(fd_, shadow_.pending, static_cast<unsigned long>(pendingLength_));
  }
  pendingLength_ = 0;
  holding_ = false;
}

void TerminalScreen::SendWhileDrawing() {
  Send();
  if (whileDrawing_ != nullptr) whileDrawing_();
}

// Draws what was drawn into the cells and places the visible cursor, if
// anything was drawn or the cursor was set since the last time; otherwise
// nothing, so that text written through a handle meanwhile keeps its place.
// The bytes wait for the next send, but never longer than HoldLimitMs while
// the program goes on drawing.
void TerminalScreen::Flush() {
  const int before = pendingLength_;
  DrawDirty();
  if (cursorSet_ || drawn_ || pendingLength_ != before) {
    // Between driver calls the terminal rests in its own colours, so text
    // written through a handle (the error report) looks as it would anyway.
    UseAttribute(DefaultAttribute);
    MoveTo(cursor_.Y, cursor_.X);
    cursorSet_ = false;
    drawn_ = false;
  }
  SyncDrawAt();
  if (pendingLength_ > 0) Hold();
}

void TerminalScreen::HoldCheck() {
  holdCalls_ = 0;
  const uint32_t now = CoarseNowMs();
  if (!holding_) {
    holding_ = true;
    heldSince_ = now;
  } else if (now - heldSince_ >= HoldLimitMs) {
    SendWhileDrawing();
  }
}

}  // namespace platform
