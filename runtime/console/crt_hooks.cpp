// The stream hooks that bind a text stream to the console window: open,
// output and flush, the input stream's flush, and close.  None of them fails.
#include "console/crt_put.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// Bell, backspace, line feed and carriage return.
bool IsControl(char c) {
  const auto b = static_cast<uint8_t>(c);
  return b <= 13 && ((1u << b) & ((1u << 7) | (1u << 8) | (1u << 10) | (1u << 13))) != 0;
}

// Where the ordinary characters from `from` on end: at the first control
// character or at `limit`.  Eight bytes at a time while the buffer holds
// eight from there (those past the limit are read, not taken): none of
// them below 14 means none is a control character; the first that is
// below is where the test byte by byte goes on.
int32_t OrdinaryEnd(const char* buffer, int32_t from, int32_t limit) {
  constexpr uint64_t ones = 0x0101010101010101u;
  int32_t end = from;
  if constexpr (std::endian::native == std::endian::little) {
    while (end < limit && end + 8 <= TextBufferSize) {
      uint64_t word;
      std::memcpy(&word, buffer + end, sizeof word);
      // The high bit of each byte below 14, and perhaps of bytes above the
      // lowest of those: so the lowest one marked is exact.
      const uint64_t below = (word - 14 * ones) & ~word & (0x80 * ones);
      if (below != 0) {
        end += std::countr_zero(below) / 8;
        break;
      }
      end += 8;
    }
    if (end > limit) return limit;
  }
  while (end < limit && !IsControl(buffer[end])) ++end;
  return end;
}

}  // namespace

void AssignCrt(TextRec& f) {
  Assign(f, "");
  f.OpenFunc = CrtOpen;
}

SmallInt CrtOpen(TextRec& f) {
  if (f.Mode == ModeOutput) {
    f.InOutFunc = CrtWrite;
    f.FlushFunc = CrtWrite;
  } else {
    f.Mode = ModeInput;
    f.InOutFunc = CrtRead;
    f.FlushFunc = CrtReturn;
  }
  f.CloseFunc = CrtClose;
  return 0;
}

SmallInt CrtWrite(TextRec& f) {
  // The bytes are shown in the system's ANSI code page for the length of the
  // call.
  const uint32_t savedCodePage = platform::GetConsoleOutputCP();
  platform::SetConsoleOutputCP(platform::GetACP());

  // Output starts where the console cursor stands now, wherever something
  // else may have left it.
  GetScreenCursor(CurrX, CurrY);

  // Ordinary characters gather into a run that goes out as WriteStr puts a
  // string, straight from the buffer; a control character first sends the
  // run, then acts.  A run of a string's capacity goes out at once, so a
  // buffer of 256 ordinary characters loses none.
  const int32_t pending = f.BufPos < 0 ? 0 : (f.BufPos > TextBufferSize ? TextBufferSize : f.BufPos);
  int32_t i = 0;
  while (i < pending) {
    if (IsControl(f.Buffer[i])) {
      WriteChar(f.Buffer[i]);
      ++i;
      continue;
    }
    // The run reaches up to the next control character, the end of the
    // buffer or the string's capacity.
    const int32_t limit = pending - i > ShortString::capacity() ? i + ShortString::capacity() : pending;
    const int32_t end = OrdinaryEnd(f.Buffer, i + 1, limit);
    crt::PutRun(f.Buffer + i, end - i);
    i = end;
  }

  // The visible cursor moves once per call, to the tracked position.
  SetScreenCursor(CurrX, CurrY);
  platform::SetConsoleOutputCP(savedCodePage);
  f.BufPos = 0;
  return 0;
}

SmallInt CrtReturn(TextRec&) {
  // The rest of an edited line stays in the buffer for the next read.
  return 0;
}

SmallInt CrtClose(TextRec& f) {
  f.Mode = ModeClosed;
  return 0;
}
