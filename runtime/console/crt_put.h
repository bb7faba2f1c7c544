// The driver's put and advance at the tracked cursor, inline: WriteChar and
// WriteStr use them, and the output hook puts each run of ordinary
// characters with them straight from the stream's buffer.
//
// The tracked cursor (CurrX, CurrY) is 1-based and absolute in the screen
// buffer; each console operation gets the 0-based cell, cut to 16 bits.
// Every operation fetches the standard output handle anew.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "console/crt.h"

namespace crt {

inline THandle OutputHandle() { return platform::GetStdHandle(platform::STD_OUTPUT_HANDLE); }

inline platform::COORD Cell(uint32_t x, uint32_t y) {
  return {static_cast<int16_t>(x - 1), static_cast<int16_t>(y - 1)};
}

// A cell kept as one word, the record's bytes as they lie: a run steps
// along a row with one addition to the column's half, and the cell stays
// one value in a register.
static_assert(sizeof(platform::COORD) == sizeof(uint32_t));
inline uint32_t CellWord(uint32_t x, uint32_t y) {
  const platform::COORD at = Cell(x, y);
  uint32_t cell;
  std::memcpy(&cell, &at, sizeof cell);
  return cell;
}
inline platform::COORD CellOf(uint32_t cell) {
  platform::COORD at;
  std::memcpy(&at, &cell, sizeof at);
  return at;
}
inline uint32_t NextColumn(uint32_t cell) {
  constexpr int shift = std::endian::native == std::endian::little ? 0 : 16;
  constexpr uint32_t column = uint32_t{0xFFFF} << shift;
  return (cell & ~column) | ((cell + (uint32_t{1} << shift)) & column);
}

// One character into a cell, then its attribute.  Always inline: it is
// the two short paths of every character of a run.
[[gnu::always_inline]] inline void Put(char c, uint16_t attribute, platform::COORD at) {
  uint32_t written = 0;
  platform::WriteConsoleOutputCharacterA(OutputHandle(), &c, 1, at, &written);
  platform::WriteConsoleOutputAttribute(OutputHandle(), &attribute, 1, at, &written);
}

// After every character: past the right edge to the next line's left column,
// past the bottom line by scrolling.  The comparisons are unsigned, so a
// character in the last column wraps at once and one in the bottom-right cell
// scrolls at once.
inline void Advance(uint32_t& x, uint32_t& y) {
  if (x > WindMaxX) {
    x = WindMinX;
    ++y;
  }
  while (y > WindMaxY) {
    RemoveLine(1);
    --y;
  }
}

// WriteStr's work on `length` characters: each put as an ordinary
// character, in TextAttr as it is now, followed by the advance.  The
// tracked cursor is kept in locals through the run, and its cell, which a
// step that neither wraps nor scrolls moves one column on (cut to 16 bits,
// as Cell cuts it).  This one tests both edges after every character.
[[gnu::noinline, gnu::cold]] inline void PutRunTestingBoth(const char* chars, int32_t length) {
  const uint16_t attribute = TextAttr;
  uint32_t x = CurrX, y = CurrY;
  uint32_t cell = CellWord(x, y);
  for (int32_t i = 0; i < length; ++i) {
    Put(chars[i], attribute, CellOf(cell));
    ++x;
    cell = NextColumn(cell);
    if (x > WindMaxX || y > WindMaxY) {
      Advance(x, y);
      cell = CellWord(x, y);
    }
  }
  CurrX = x;
  CurrY = y;
}

// The same, with one comparison per character: the window does not
// change during a run and only the advance moves y, so the test is x
// against a bound taken at the start and after each advance, the right
// edge, or 0 while y is below the window (which every x passes but 0: a
// run that starts there with x about to step to 0 takes the test of both).
inline uint32_t AdvanceBound(uint32_t y) { return y > WindMaxY ? 0 : WindMaxX; }

// Never inline: a function of its own, the run's loop has the registers to
// itself, where inside the output hook it would share them with the hook's
// own state.
[[gnu::noinline]] inline void PutRun(const char* chars, int32_t length) {
  const uint16_t attribute = TextAttr;
  uint32_t x = CurrX, y = CurrY;
  uint32_t bound = AdvanceBound(y);
  if (bound == 0 && x == UINT32_MAX) [[unlikely]] {
    PutRunTestingBoth(chars, length);
    return;
  }
  uint32_t cell = CellWord(x, y);
  for (int32_t i = 0; i < length; ++i) {
    Put(chars[i], attribute, CellOf(cell));
    ++x;
    cell = NextColumn(cell);
    if (x > bound) {
      Advance(x, y);
      cell = CellWord(x, y);
      bound = AdvanceBound(y);
    }
  }
  CurrX = x;
  CurrY = y;
}

}  // namespace crt
