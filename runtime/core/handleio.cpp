// Text streams on operating-system handles: the five standard streams, the
// handle-based hooks, the handle primitives and the mapping of the
// platform's error codes onto InOutRes.  Nothing here tests InOutRes; the
// hooks and primitives only set it.
#include "core/handleio.h"

#include "core/frame.h"
#include "core/platform.h"

int32_t Errno = 0;
THandle StdInputHandle = 0;
THandle StdOutputHandle = 0;
THandle StdErrorHandle = 0;

// Installs the hooks of a stream bound to a handle.  Output on a character
// device gets the flush hook, so a console shows each statement at once;
// output to a file or pipe waits in the buffer until it fills.  Whether the
// handle is a device is asked of it unless the caller knows (device >= 0:
// a second stream on the same handle).
static void InstallHandleHooks(TextRec& f, int device = -1) {
  f.CloseFunc = FileCloseFunc;
  if (f.Mode == ModeInput) {
    f.InOutFunc = FileReadFunc;
    f.FlushFunc = nullptr;
  } else {
    f.InOutFunc = FileWriteFunc;
    const bool isDevice = device < 0 ? Do_IsDevice(f.Handle) : device != 0;
    f.FlushFunc = isDevice ? FileWriteFunc : nullptr;
  }
}

static void OpenStandard(TextRec& f, int32_t mode, THandle handle, int device) {
  Assign(f, "");
  f.Handle = handle;
  f.Mode = mode;
  if (mode != ModeInput && mode != ModeOutput) {
    HandleError(102);
    return;
  }
  InstallHandleHooks(f, device);
}

void OpenStdIO(TextRec& f, int32_t mode, THandle handle) { OpenStandard(f, mode, handle, -1); }

void SysInitStdIO() {
  StdInputHandle = platform::GetStdHandle(platform::STD_INPUT_HANDLE);
  StdOutputHandle = platform::GetStdHandle(platform::STD_OUTPUT_HANDLE);
  StdErrorHandle = platform::GetStdHandle(platform::STD_ERROR_HANDLE);
  if (!IsConsole) return;
  OpenStdIO(Input, ModeInput, StdInputHandle);
  OpenStdIO(Output, ModeOutput, StdOutputHandle);
  OpenStdIO(ErrOutput, ModeOutput, StdErrorHandle);
  // StdOut and StdErr share the handles of Output and ErrOutput.
  OpenStandard(StdOut, ModeOutput, StdOutputHandle, Output.FlushFunc != nullptr ? 1 : 0);
  OpenStandard(StdErr, ModeOutput, StdErrorHandle, ErrOutput.FlushFunc != nullptr ? 1 : 0);
}

// An empty name binds the stream to the standard input or output handle.
// Opening files by name is not provided: no program of this system does it,
// and such an open fails with 2 (file not found).
SmallInt FileOpenFunc(TextRec& f) {
  if (f.Mode != ModeInput && f.Mode != ModeOutput && f.Mode != ModeAppend) {
    InOutRes = 102;
    return 0;
  }
  if (f.Name[0] != '\0') {
    InOutRes = 2;
    return 0;
  }
  if (f.Mode == ModeInput) {
    f.Handle = StdInputHandle;
  } else {
    f.Handle = StdOutputHandle;
    f.Mode = ModeOutput;
  }
  InstallHandleHooks(f);
  return 0;
}

SmallInt FileReadFunc(TextRec& f) {
  f.BufEnd = Do_Read(f.Handle, f.Buffer, f.BufSize);
  f.BufPos = 0;
  return 0;
}

// A short or failed transfer gives up the pending bytes and leaves 101,
// whatever code the primitive stored.
SmallInt FileWriteFunc(TextRec& f) {
  if (f.BufPos != 0) {
    int32_t written = Do_Write(f.Handle, f.Buffer, f.BufPos);
    if (written != f.BufPos) InOutRes = 101;
    f.BufPos = 0;
  }
  return 0;
}

SmallInt FileCloseFunc(TextRec& f) {
  Do_Close(f.Handle);
  f.Handle = UnusedHandle;
  return 0;
}

// Code pages whose console writes may report fewer bytes than were given,
// because the console counts characters, not bytes.
static bool IsMultiByteCodePage(uint32_t page) {
  switch (page) {
    case 1200:
    case 1201:
    case 12000:
    case 12001:
    case 65000:
    case 65001:
      return true;
    default:
      return false;
  }
}

int32_t Do_Write(THandle handle, const char* bytes, int32_t count) {
  uint32_t written = 0;
  if (!platform::WriteFile(handle, bytes, static_cast<uint32_t>(count), &written)) {
    Errno = static_cast<int32_t>(platform::GetLastError());
    Errno2InOutRes();
    return static_cast<int32_t>(written);
  }
  if (static_cast<int32_t>(written) < count) {
    uint32_t mode = 0;
    if (platform::GetConsoleMode(handle, &mode) &&
        IsMultiByteCodePage(platform::GetConsoleOutputCP()))
      return count;
  }
  return static_cast<int32_t>(written);
}

int32_t Do_Read(THandle handle, char* bytes, int32_t count) {
  uint32_t read = 0;
  if (!platform::ReadFile(handle, bytes, static_cast<uint32_t>(count), &read)) {
    Errno = static_cast<int32_t>(platform::GetLastError());
    if (Errno == static_cast<int32_t>(platform::ERROR_BROKEN_PIPE)) {
      Errno = 0;  // the writer has gone: end of input, not an error
    } else {
      Errno2InOutRes();
    }
    return 0;
  }
  return static_cast<int32_t>(read);
}

bool Do_IsDevice(THandle handle) {
  return platform::GetFileType(handle) == platform::FILE_TYPE_CHAR;
}

// A character device such as a console is never closed.
void Do_Close(THandle handle) {
  if (!Do_IsDevice(handle)) platform::CloseHandle(handle);
}

void Errno2InOutRes() {
  int32_t code = Errno;
  uint16_t result;
  if (code >= 19 && code <= 31) {
    result = static_cast<uint16_t>(code + 131);  // device errors: 150 to 162
  } else {
    switch (code) {
      case 32:   // sharing violation
      case 145:  // directory not empty
      case 183:  // already exists
        result = 5;
        break;
      case 112:  // disk full
        result = 101;
        break;
      default:
        result = static_cast<uint16_t>(code);
        break;
    }
  }
  InOutRes = result;
  Errno = 0;
}
