// The web console's screen: a buffer of cells (a byte and its attribute),
// the cursor, and the rows that scrolled off its top, kept for the page's
// scrollback.  A pure core: the console operations act on it as the
// console services they stand for do, and the page reads it back to draw.
//
// Fixed size, no allocation.  Rows that changed since the page last drew
// are marked, so a draw touches only those.
#pragma once

#include <cstdint>

#include "core/platform_records.h"

namespace platform::web {

struct Cell {
  uint8_t Char;
  uint8_t Attr;  // the console attribute's low byte: colours only
};

class ScreenCells {
 public:
  static constexpr int Columns = 80;
  static constexpr int Rows = 25;
  // Rows kept for the scrollback: the page keeps as many, the last few
  // runs of the longest dialogue (naturals 32767 scrolls some 1,900).
  static constexpr int ScrolledCapacity = 10000;
  static constexpr uint8_t DefaultAttribute = 7;  // light grey on black

  ScreenCells();

  // Console output operations; positions are 0-based cells of the buffer.
  void GetInfo(CONSOLE_SCREEN_BUFFER_INFO* info) const;
  bool SetCursor(COORD position);
  uint32_t WriteCharacters(const char* chars, uint32_t length, COORD position);
  uint32_t WriteAttributes(const uint16_t* attributes, uint32_t length, COORD position);
  bool Scroll(const SMALL_RECT& scroll, const SMALL_RECT* clip, COORD destination,
              const CHAR_INFO& fill);

  // Bytes written to the console through a handle (the run-time error
  // report), as a console shows them: carriage return, line feed (a new
  // line), backspace, tab and bell act; every other byte is put at the
  // cursor in the default attribute, wrapping at the right edge and
  // scrolling at the bottom.
  void WriteDevice(const char* bytes, uint32_t count);

  // Reading back.
  const Cell& At(int x, int y) const { return Cells[y][x]; }
  const Cell* Row(int y) const { return Cells[y]; }
  COORD Cursor() const { return CursorPosition; }
  // Rows changed since the last ClearChanged; one flag per row.
  const uint8_t* ChangedRows() const { return Changed; }
  void ClearChanged();
  // Rows scrolled off the top since start-up; the latest ScrolledCapacity
  // of them are kept, row n (counted from 0) at ScrolledRow(n).
  uint32_t ScrolledTotal() const { return Scrolled; }
  const Cell* ScrolledRow(uint32_t n) const { return Kept[n % ScrolledCapacity]; }

 private:
  static bool Inside(int x, int y) { return x >= 0 && y >= 0 && x < Columns && y < Rows; }
  // Consecutive cells from the position on, into the next row, up to the
  // end of the buffer; put(cell, n) stores the n-th value.  How many took one.
  template <typename Put>
  uint32_t WriteRun(COORD position, uint32_t length, Put put);
  void Keep(int y);
  void NewLine();
  void MarkAll();

  Cell Cells[Rows][Columns];
  Cell Moved[Rows][Columns];  // scratch copy for Scroll
  uint8_t Changed[Rows];
  COORD CursorPosition = {0, 0};
  Cell Kept[ScrolledCapacity][Columns];
  uint32_t Scrolled = 0;
};

}  // namespace platform::web
