// Window output at the tracked cursor: one character's movement or put, a
// run of ordinary characters, the scroll by one line, and the console cursor.
//
// The tracked cursor (CurrX, CurrY) is 1-based and absolute in the screen
// buffer; each console operation gets the 0-based cell, cut to 16 bits.
// Every operation fetches the standard output handle anew.
#include "console/crt.h"

namespace {

THandle OutputHandle() { return platform::GetStdHandle(platform::STD_OUTPUT_HANDLE); }

platform::COORD Cell(uint32_t x, uint32_t y) {
  return {static_cast<int16_t>(x - 1), static_cast<int16_t>(y - 1)};
}

// One character into the cell at the tracked cursor, then its attribute,
// then one step right.
inline void Put(char c, uint16_t attribute) {
  uint32_t written = 0;
  const platform::COORD at = Cell(CurrX, CurrY);
  platform::WriteConsoleOutputCharacterA(OutputHandle(), &c, 1, at, &written);
  platform::WriteConsoleOutputAttribute(OutputHandle(), &attribute, 1, at, &written);
  ++CurrX;
}

// After every character: past the right edge to the next line's left column,
// past the bottom line by scrolling.  The comparisons are unsigned, so a
// character in the last column wraps at once and one in the bottom-right cell
// scrolls at once.
inline void Advance() {
  if (CurrX > WindMaxX) {
    CurrX = WindMinX;
    ++CurrY;
  }
  while (CurrY > WindMaxY) {
    RemoveLine(1);
    --CurrY;
  }
}

}  // namespace

void WriteChar(char c) {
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
      Put(c, TextAttr);
      break;
  }
  Advance();
}

void WriteStr(const ShortString& s) {
  const uint16_t attribute = TextAttr;
  // The tracked cursor in locals through the loop, stored where a scroll
  // may look and at the end.
  uint32_t x = CurrX, y = CurrY;
  for (int i = 0; i < s.Length; ++i) {
    uint32_t written = 0;
    const char c = s.Chars[i];
    const platform::COORD at = Cell(x, y);
    platform::WriteConsoleOutputCharacterA(OutputHandle(), &c, 1, at, &written);
    platform::WriteConsoleOutputAttribute(OutputHandle(), &attribute, 1, at, &written);
    ++x;
    if (x > WindMaxX) {
      x = WindMinX;
      ++y;
    }
    while (y > WindMaxY) {
      CurrX = x;
      CurrY = y;
      RemoveLine(1);
      --y;
    }
  }
  CurrX = x;
  CurrY = y;
}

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
      const char blank = ' ';
      uint32_t written = 0;
      const platform::COORD cell = {static_cast<int16_t>(x), v(removed)};
      platform::WriteConsoleOutputCharacterA(OutputHandle(), &blank, 1, cell, &written);
      platform::WriteConsoleOutputAttribute(OutputHandle(), &attribute, 1, cell, &written);
    }
    return;
  }
  const SMALL_RECT scroll = {v(left), v(removed + 1), v(right), v(bottom)};
  const SMALL_RECT clip = {v(left), v(removed), v(right), v(bottom)};
  const platform::CHAR_INFO fill = {' ', TextAttr};
  platform::ScrollConsoleScreenBufferA(OutputHandle(), &scroll, &clip, {v(left), v(removed)},
                                       &fill);
}
