// Window output at the tracked cursor: one character's movement or put, a
// run of ordinary characters, the scroll by one line, and the console cursor.
#include "console/crt_put.h"
#include "core/key_path.h"

using crt::Advance;
using crt::Cell;
using crt::OutputHandle;
using crt::Put;

KEY_PATH void WriteChar(char c) {
  switch (static_cast<uint8_t>(c)) {
    case 7:  // bell: nothing moves, nothing is put
      break;
    case 8:  // backspace: one column left, never onto the line above, erasing nothing
      if (CurrX > WindMinX) --CurrX;
      break;
    case 10:  // line feed: one line down, same column
      ++CurrY;
      break;
    case 13:  // carriage return: the window's left column
      CurrX = WindMinX;
      break;
    default:
      Put(c, TextAttr, Cell(CurrX, CurrY));
      ++CurrX;
      break;
  }
  Advance(CurrX, CurrY);
}

void WriteStr(const ShortString& s) { crt::PutRun(s.Chars, s.Length); }

void RemoveLine(uint32_t line) {
  using platform::SMALL_RECT;
  const auto v = [](uint32_t value) { return static_cast<int16_t>(value); };
  const uint32_t left = WindMinX - 1;
  const uint32_t right = WindMaxX - 1;
  const uint32_t bottom = WindMaxY - 1;
  const uint32_t removed = WindMinY + line - 2;
  if (removed == bottom) {
    // The window's bottom line has no lines below it to move up over it, and
    // a scroll of nothing changes nothing: the line is blanked cell by cell
    // instead.  So a window of one line is cleared by each scroll like any
    // other.
    const uint16_t attribute = TextAttr;
    for (int32_t x = v(left); x <= v(right); ++x) {
      Put(' ', attribute, {static_cast<int16_t>(x), v(removed)});
    }
    return;
  }
  const SMALL_RECT scroll = {v(left), v(removed + 1), v(right), v(bottom)};
  const SMALL_RECT clip = {v(left), v(removed), v(right), v(bottom)};
  const platform::CHAR_INFO fill = {' ', TextAttr};
  platform::ScrollConsoleScreenBufferA(OutputHandle(), &scroll, &clip, {v(left), v(removed)},
                                       &fill);
}
