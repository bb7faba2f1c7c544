// The web console's screen.  Cell writes run along the row and on into the
// next, never move the cursor and never act on control bytes; a scroll moves
// a rectangle and fills what it uncovers inside the clip.  A scroll that
// moves whole rows up over the top row hands the rows it covers there to the
// scrollback, as a terminal's scrolling does.
#include "backends/web/screen_cells.h"

#include "terminal/cell_scroll.h"

namespace platform::web {

ScreenCells::ScreenCells() {
  for (auto& row : Cells) {
    for (Cell& cell : row) cell = {' ', DefaultAttribute};
  }
  MarkAll();
}

void ScreenCells::MarkAll() {
  for (uint8_t& changed : Changed) changed = 1;
}

void ScreenCells::ClearChanged() {
  for (uint8_t& changed : Changed) changed = 0;
}

void ScreenCells::GetInfo(CONSOLE_SCREEN_BUFFER_INFO* info) const {
  info->dwSize = {Columns, Rows};
  info->dwCursorPosition = CursorPosition;
  info->wAttributes = DefaultAttribute;
  info->srWindow = {0, 0, Columns - 1, Rows - 1};
  info->dwMaximumWindowSize = {Columns, Rows};
}

bool ScreenCells::SetCursor(COORD position) {
  if (!Inside(position.X, position.Y)) return false;
  if (position.X != CursorPosition.X || position.Y != CursorPosition.Y) {
    Changed[CursorPosition.Y] = 1;
    Changed[position.Y] = 1;
    CursorPosition = position;
  }
  return true;
}

template <typename Put>
uint32_t ScreenCells::WriteRun(COORD position, uint32_t length, Put put) {
  uint32_t n = 0;
  if (!Inside(position.X, position.Y)) return 0;
  int x = position.X, y = position.Y;
  for (; n < length && y < Rows; ++n) {
    put(Cells[y][x], n);
    Changed[y] = 1;
    if (++x == Columns) x = 0, ++y;
  }
  return n;
}

uint32_t ScreenCells::WriteCharacters(const char* chars, uint32_t length, COORD position) {
  return WriteRun(position, length, [chars](Cell& cell, uint32_t n) { cell.Char = static_cast<uint8_t>(chars[n]); });
}

uint32_t ScreenCells::WriteAttributes(const uint16_t* attributes, uint32_t length,
                                      COORD position) {
  return WriteRun(position, length,
                  [attributes](Cell& cell, uint32_t n) { cell.Attr = static_cast<uint8_t>(attributes[n]); });
}

void ScreenCells::Keep(int y) {
  Cell* kept = Kept[Scrolled % ScrolledCapacity];
  for (int x = 0; x < Columns; ++x) kept[x] = Cells[y][x];
  ++Scrolled;
}

bool ScreenCells::Scroll(const SMALL_RECT& scroll, const SMALL_RECT* clip, COORD destination,
                         const CHAR_INFO& fill) {
  terminal::ScrollArea area;
  if (!terminal::ClipScroll(scroll, clip, destination, Columns, Rows, &area)) return false;
  const terminal::CellRect& s = area.source;
  const terminal::CellRect& c = area.bounds;
  // Whole rows moved up onto the top row: the rows they cover there leave
  // the screen into the scrollback, oldest first.
  if (area.dx == 0 && area.dy < 0 && destination.Y == 0 && s.left == 0 && s.right == Columns - 1 &&
      c.left == 0 && c.right == Columns - 1 && c.top == 0) {
    for (int y = 0; y < -area.dy && y <= c.bottom; ++y) Keep(y);
  }
  const Cell blank = {static_cast<uint8_t>(fill.AsciiChar), static_cast<uint8_t>(fill.Attributes)};
  terminal::ScrollCells(
      area, [this](int x, int y) -> Cell& { return Cells[y][x]; },
      [this](int x, int y) -> Cell& { return Moved[y][x]; }, blank, [this](int, int y) { Changed[y] = 1; });
  return true;
}

// A new line below the cursor's, scrolling the screen when the cursor is on
// the bottom row.
void ScreenCells::NewLine() {
  CursorPosition.X = 0;
  if (CursorPosition.Y < Rows - 1) {
    ++CursorPosition.Y;
    return;
  }
  Keep(0);
  for (int y = 0; y + 1 < Rows; ++y) {
    for (int x = 0; x < Columns; ++x) Cells[y][x] = Cells[y + 1][x];
  }
  for (Cell& cell : Cells[Rows - 1]) cell = {' ', DefaultAttribute};
  MarkAll();
}

void ScreenCells::WriteDevice(const char* bytes, uint32_t count) {
  constexpr int TabWidth = 8;
  Changed[CursorPosition.Y] = 1;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t b = static_cast<uint8_t>(bytes[i]);
    switch (b) {
      case '\r':
        CursorPosition.X = 0;
        break;
      case '\n':
        NewLine();
        break;
      case '\b':
        if (CursorPosition.X > 0) --CursorPosition.X;
        break;
      case '\t': {
        const int next = (CursorPosition.X / TabWidth + 1) * TabWidth;
        CursorPosition.X = static_cast<int16_t>(next < Columns ? next : Columns - 1);
        break;
      }
      case 7:
        break;
      default:
        Cells[CursorPosition.Y][CursorPosition.X] = {b, DefaultAttribute};
        if (++CursorPosition.X == Columns) NewLine();
        break;
    }
    Changed[CursorPosition.Y] = 1;
  }
}

}  // namespace platform::web
