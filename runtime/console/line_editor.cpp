// The line editor: the input hook of a console stream.  It edits one line in
// place in the stream's buffer with echo at the tracked cursor, and hands it
// back followed by CR LF.  Typing after moving left overwrites (there is no
// insert mode); only the last character of the line can be rubbed out.
#include "console/crt.h"
#include "core/key_path.h"

namespace {

// At most this many characters, so that CR LF always fits behind them.
int32_t LineCapacity(const TextRec& f) {
  const int32_t size = f.BufSize > TextBufferSize ? TextBufferSize : f.BufSize;
  return size - 2;
}

// Rubs out the last character, only when the edit position is at the end of
// a non-empty line.
void Backspace(TextRec& f) {
  if (f.BufPos > 0 && f.BufPos == f.BufEnd) {
    WriteChar(8);
    WriteChar(' ');
    WriteChar(8);
    --f.BufPos;
    --f.BufEnd;
  }
}

void TypeCharacter(TextRec& f, char c) {
  if (f.BufPos < LineCapacity(f)) {
    f.Buffer[f.BufPos++] = c;
    WriteChar(c);
  }
}

// Re-echoing the characters moves the cursor right over them.
void MoveToEnd(TextRec& f) {
  while (f.BufPos < f.BufEnd) WriteChar(f.Buffer[f.BufPos++]);
}

void MoveToStart(TextRec& f) {
  while (f.BufPos > 0) {
    --f.BufPos;
    WriteChar(8);
  }
}

// The second byte of an extended key.
void TakeExtendedKey(TextRec& f, uint8_t code) {
  switch (code) {
    case 53:  // keypad slash
      TypeCharacter(f, '/');
      break;
    case 71:  // Home
      MoveToStart(f);
      break;
    case 75:  // Left
      if (f.BufPos > 0) {
        --f.BufPos;
        WriteChar(8);
      }
      break;
    case 77:  // Right
      if (f.BufPos < f.BufEnd) WriteChar(f.Buffer[f.BufPos++]);
      break;
    case 79:  // End
      MoveToEnd(f);
      break;
    default:  // every other extended key is ignored
      break;
  }
}

}  // namespace

KEY_PATH SmallInt CrtRead(TextRec& f) {
  const uint32_t savedCodePage = platform::GetConsoleOutputCP();
  platform::SetConsoleOutputCP(platform::GetACP());

  // The echo starts where the console cursor stands: after a prompt, right
  // behind it.
  GetScreenCursor(CurrX, CurrY);
  f.BufPos = 0;
  f.BufEnd = 0;

  for (bool done = false; !done;) {
    if (f.BufPos > f.BufEnd) f.BufEnd = f.BufPos;
    SetScreenCursor(CurrX, CurrY);
    const auto key = static_cast<uint8_t>(ReadKey());
    switch (key) {
      case 13:  // Enter: the whole line, wherever the edit position stands
        WriteChar(13);
        WriteChar(10);
        f.Buffer[f.BufEnd] = 13;
        f.Buffer[f.BufEnd + 1] = 10;
        f.BufEnd += 2;
        done = true;
        break;
      case 8:   // Backspace
      case 19:  // Ctrl+S
        Backspace(f);
        break;
      case 25:  // Ctrl+Y
      case 27:  // Esc: walk to the end, then rub out the whole line
        MoveToEnd(f);
        while (f.BufEnd > 0) Backspace(f);
        break;
      case 26:  // Ctrl+Z ends the input only where that is asked for
        if (CheckEOF) {
          f.Buffer[f.BufEnd] = 26;
          ++f.BufEnd;
          done = true;
        }
        break;
      case 0:
        // An extended key whose code is 0 leaves nothing pending: it is
        // ignored on its own, so that the next key typed is not taken for
        // its code.
        if (ScanCode != 0) TakeExtendedKey(f, static_cast<uint8_t>(ReadKey()));
        break;
      default:
        TypeCharacter(f, static_cast<char>(key));
        break;
    }
  }

  platform::SetConsoleOutputCP(savedCodePage);
  f.BufPos = 0;
  SetScreenCursor(CurrX, CurrY);
  return 0;
}
