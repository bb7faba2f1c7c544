// The stream hooks that bind a text stream to the console window: open,
// output and flush, the input stream's flush, and close.  None of them fails.
#include "console/crt.h"

#include <cstring>

namespace {

// Bell, backspace, line feed and carriage return.
bool IsControl(char c) {
  const auto b = static_cast<uint8_t>(c);
  return b <= 13 && ((1u << b) & ((1u << 7) | (1u << 8) | (1u << 10) | (1u << 13))) != 0;
}

// The pending run of CrtWrite; one for all calls, since the hooks are not
// reentrant, so that no call clears a whole string first.
ShortString Run;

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

  // Ordinary characters gather into a run that goes out as one string; a
  // control character first sends the run, then acts.  A full run goes out
  // at once, so a buffer of 256 ordinary characters loses none.
  const int32_t pending = f.BufPos < 0 ? 0 : (f.BufPos > TextBufferSize ? TextBufferSize : f.BufPos);
  ShortString& run = Run;
  int32_t i = 0;
  while (i < pending) {
    if (IsControl(f.Buffer[i])) {
      WriteChar(f.Buffer[i]);
      ++i;
      continue;
    }
    // The run reaches up to the next control character, the end of the
    // buffer or the string's capacity.
    int32_t end = i + 1;
    const int32_t limit = pending - i > ShortString::capacity() ? i + ShortString::capacity() : pending;
    while (end < limit && !IsControl(f.Buffer[end])) ++end;
    const int32_t length = end - i;
    if (length <= 16 && i + 16 <= TextBufferSize) {
      std::memcpy(run.Chars, f.Buffer + i, 16);  // one copy of a fixed size
    } else {
      std::memcpy(run.Chars, f.Buffer + i, static_cast<std::size_t>(length));
    }
    run.Length = static_cast<uint8_t>(length);
    WriteStr(run);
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
