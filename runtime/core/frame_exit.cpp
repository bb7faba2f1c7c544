// The exit sequence: exit procedures, module finalisation in reverse order,
// the run-time error report on StdOut, the flush of the standard streams
// and the end of the process with ExitCode.  An error raised on the way
// enters the sequence again from its first step; because each procedure
// is unlinked and each counter stepped before the call, nothing runs twice.
#include "core/faults.h"
#include "core/frame.h"
#include "core/handleio.h"
#include "core/platform.h"

void Halt(int32_t code) {
  ExitCode = code;
  Do_Exit();
}

void Do_Exit() {
  InternalExit();
  System_Exit();
}

void FinalizeUnits() {
  TInitFinalTable* table = EntryInformation.InitFinalTable;
  if (table == nullptr) return;
  while (table->InitCount > 0) {
    --table->InitCount;
    if (TProcedure final = table->Procs[table->InitCount].FinalProc) final();
  }
}

// Four lines for an error raised in a program body: the error with its
// address, the address again, the backtrace, an empty line.  An error
// raised before the standard streams are open (inside the core module's
// start-up) is reported on the standard output handle all the same.
static void WriteErrorReport() {
  if (StdOut.Mode != ModeOutput && IsConsole) {
    OpenStdIO(StdOut, ModeOutput, platform::GetStdHandle(platform::STD_OUTPUT_HANDLE));
  }
  WriteString(0, StdOut, "Runtime error ");
  WriteUnsigned(0, StdOut, ErrorCode);
  WriteString(0, StdOut, " at $");
  WriteString(0, StdOut, HexStr(reinterpret_cast<uintptr_t>(ErrorAddr)));
  WriteLnEnd(StdOut);
  WriteString(0, StdOut, BacktraceStrFunc(ErrorAddr));
  WriteLnEnd(StdOut);
  Dump_Stack(StdOut, ErrorBase);
  WriteLnEnd(StdOut);
}

void InternalExit() {
  while (ExitProc != nullptr) {
    InOutRes = 0;
    TProcedure procedure = ExitProc;
    ExitProc = nullptr;
    procedure();
  }
  FinalizeUnits();
  if (ErrorAddr != nullptr) WriteErrorReport();
  SysFlushStdIO();
}

void SysFlushStdIO() {
  TextRec* streams[] = {&Output, &ErrOutput, &StdOut, &StdErr};
  for (TextRec* f : streams) {
    if (f->Mode == ModeOutput) Flush(*f);
  }
}

// A console program leaves its standard streams open.
void System_Exit() {
  platform::GiveConsoleBack();
  Remove_Exception_Handlers();
  if (EntryInformation.ExitRoutine != nullptr) EntryInformation.ExitRoutine();
  platform::ExitProcess(static_cast<uint32_t>(ExitCode));
}
