// Standard streams and handle I/O: binding text streams to operating-system
// handles, the handle-based hooks and primitives, and the mapping of
// operating-system error codes onto InOutRes.
#pragma once

#include <cstdint>

#include "core/textrec.h"

extern int32_t Errno;  // last operating-system error code
extern THandle StdInputHandle;
extern THandle StdOutputHandle;
extern THandle StdErrorHandle;
inline constexpr THandle UnusedHandle = -1;

void OpenStdIO(TextRec& f, int32_t mode, THandle handle);
void SysInitStdIO();

// Handle-based hooks.
SmallInt FileOpenFunc(TextRec& f);
SmallInt FileReadFunc(TextRec& f);
SmallInt FileWriteFunc(TextRec& f);
SmallInt FileCloseFunc(TextRec& f);

// Handle primitives.
int32_t Do_Write(THandle handle, const char* bytes, int32_t count);
int32_t Do_Read(THandle handle, char* bytes, int32_t count);
bool Do_IsDevice(THandle handle);
void Do_Close(THandle handle);
void Errno2InOutRes();
