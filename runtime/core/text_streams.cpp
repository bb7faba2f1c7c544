// The standard stream variables, the pending I/O result, and the operations
// that set a stream up and change its state: Assign, OpenText, Rewrite,
// Reset, Close, Flush, GetInput and GetOutput.
#include <cstring>

#include "core/handleio.h"
#include "core/key_path.h"
#include "core/textrec.h"

KEY_PATH_DATA TextRec Input;
TextRec Output;
TextRec ErrOutput;
TextRec StdOut;
TextRec StdErr;

uint16_t InOutRes = 0;
bool CtrlZMarksEOF = true;
TextLineBreakStyle DefaultTextLineBreakStyle = TextLineBreakStyle::CRLF;

// Assign looks at nothing of the previous state: pending bytes and hooks are
// dropped without a call and the handle is not closed.  The console driver
// relies on this when it takes over Input and Output.
void Assign(TextRec& f, const char* name) {
  std::memset(static_cast<void*>(&f), 0, sizeof f);
  f.Handle = UnusedHandle;
  f.Mode = ModeClosed;
  f.BufSize = TextBufferSize;
  f.BufPtr = f.Buffer;
  f.OpenFunc = FileOpenFunc;
  switch (DefaultTextLineBreakStyle) {
    case TextLineBreakStyle::LF:
      f.LineEnd = "\n";
      break;
    case TextLineBreakStyle::CRLF:
      f.LineEnd = "\r\n";
      break;
    case TextLineBreakStyle::CR:
      f.LineEnd = "\r";
      break;
  }
  if (name != nullptr) {
    std::size_t length = std::strlen(name);
    if (length > sizeof f.Name - 1) length = sizeof f.Name - 1;
    std::memcpy(f.Name, name, length);
  }
}

void OpenText(TextRec& f, int32_t mode) {
  switch (f.Mode) {
    case ModeInput:
    case ModeOutput:
    case ModeInOut:
      Close(f);
      break;
    case ModeClosed:
      break;
    default:
      InOutRes = 102;
      return;
  }
  f.Mode = mode;
  f.BufPos = 0;
  f.BufEnd = 0;
  f.OpenFunc(f);
  if (InOutRes != 0) f.Mode = ModeClosed;
}

void Rewrite(TextRec& f) {
  if (InOutRes == 0) OpenText(f, ModeOutput);
}

void Reset(TextRec& f) {
  if (InOutRes == 0) OpenText(f, ModeInput);
}

static bool IsStandardHandle(THandle handle) {
  return handle == StdInputHandle || handle == StdOutputHandle || handle == StdErrorHandle;
}

void Close(TextRec& f) {
  if (InOutRes != 0) return;
  switch (f.Mode) {
    case ModeInput:
    case ModeOutput:
    case ModeAppend:
      if (f.Mode == ModeOutput) f.InOutFunc(f);
      if (!IsStandardHandle(f.Handle)) f.CloseFunc(f);
      f.Mode = ModeClosed;
      f.BufPos = 0;
      f.BufEnd = 0;
      break;
    default:
      InOutRes = 103;
      break;
  }
}

void Flush(TextRec& f) {
  if (InOutRes != 0) return;
  switch (f.Mode) {
    case ModeOutput:
      f.InOutFunc(f);
      break;
    case ModeInput:
      InOutRes = 105;
      break;
    default:
      InOutRes = 103;
      break;
  }
}

TextRec& GetInput() { return Input; }
TextRec& GetOutput() { return Output; }
