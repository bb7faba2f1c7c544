// The program frame: start-up through the module table, the check entry
// points and run-time errors, and the exit sequence with the error report.
#pragma once

#include <cstdint>
#ifdef __EMSCRIPTEN__
#include <csetjmp>
#endif

#include "core/textrec.h"
#include "core/types.h"

using CodePointer = void*;
using FramePointer = void*;
using TProcedure = void (*)();
using TErrorProc = void (*)(int32_t number, CodePointer address, FramePointer frame);
using TBacktraceStrFunc = ShortString (*)(CodePointer address);

// Run-time error state.
extern uint16_t ErrorCode;
extern CodePointer ErrorAddr;  // nullptr: no error to report
extern FramePointer ErrorBase;
extern int32_t ExitCode;

// Hooks; none of the programs sets them.
extern TProcedure ExitProc;
extern TErrorProc ErrorProc;
extern TProcedure InitProc;
extern TBacktraceStrFunc BacktraceStrFunc;

inline constexpr uint16_t Max_Frame_Dump = 8;
extern bool IsConsole;

// Recorded by the core module's initialisation; nothing reads them.
extern void* ModuleHandle;
extern uint32_t ProcessId;

// Stack bookkeeping recorded at start-up.  The body runs on a stack of
// StackReserve bytes; StackTop is its highest address and StackBottom, set by
// the core module's initialisation, StackTop minus StackLength.  Below the
// stack lies a guard page that no access may touch (a fault there is a
// stack overflow); both are 0 where the platform provides the guard itself.
inline constexpr uintptr_t StackReserve = 16u * 1024u * 1024u;
extern void* StackTop;
extern uintptr_t StackLength;
extern void* StackBottom;
extern void* StackGuardStart;
extern uintptr_t StackGuardSize;

// The module table, one per executable, run in order by InitializeUnits.
struct TInitFinalRecord {
  TProcedure InitProc;   // may be nullptr
  TProcedure FinalProc;  // may be nullptr
};
inline constexpr int MaxInitFinalEntries = 8;
struct TInitFinalTable {
  int32_t TableCount;
  int32_t InitCount;  // entries whose initialisation has been reached
  TInitFinalRecord Procs[MaxInitFinalEntries];
};
extern TInitFinalTable INITFINAL;  // provided by each executable

// What the process entry point hands to Exe_Entry.
struct TEntryInformation {
  TInitFinalTable* InitFinalTable;
  void* ThreadVarTables;
  TProcedure ExitRoutine;  // does nothing
  TProcedure ProgramBody;
  uint8_t Flags;  // 0 in every program
};
extern TEntryInformation EntryInformation;

void ProgramBody();  // provided by each executable

// The modules of the standard table, entries 1 to 3 (entry 4 is the console
// driver's initialisation, declared with the driver).
void InitSystemModule();
void InitResourceModule();
void FinalizeResourceStringModule();

// Start-up.
void SetupEntryInformation(TEntryInformation& info);
void Exe_Entry(const TEntryInformation& info);
void InitializeUnits();
// The platform's part of Exe_Entry: records StackTop and calls the body on
// the body stack with the frame pointer cleared, so that the body's frame
// record links to nil and its return address lies in this routine.  Returns
// only if the body does.  Each platform provides it (posix/body_stack.cpp).
void CallProgramBody(TProcedure body);

// The memory a backtrace that starts at `frame` may read frame records in:
// [Low, High) of the stack that holds it, empty (Low == High) where it lies
// in none the platform knows.  Each platform provides it beside
// CallProgramBody.
struct TStackSpan {
  uintptr_t Low;
  uintptr_t High;
};
TStackSpan StackOfFrame(FramePointer frame);

// Check entry points called by program code.  RangeError and OverflowError
// never return; they are not declared so, because the compiler would then
// let the call be the routine's last instruction and the return address that
// the report shows would fall outside the failing statement.
void RangeError();
void OverflowError();
void IOCheck();

// Raising run-time errors.
void HandleError(int32_t number);
void HandleErrorFrame(int32_t number, FramePointer frame);
void HandleErrorAddrFrame(int32_t number, CodePointer address, FramePointer frame);
void RunError(uint16_t number);

// The protected region of the backtrace walk: while one is active, a
// run-time error raised on this thread continues in the region's handler
// instead of ending the program (HandleErrorAddrFrame jumps there).  Wasm
// has no builtin pair; the C library's setjmp and longjmp stand in there.
#ifdef __EMSCRIPTEN__
struct TProtectedRegion {
  std::jmp_buf JumpBuffer;
};
#define ENTER_PROTECTED_REGION(region) setjmp((region).JumpBuffer)
#define RAISE_INTO_REGION(region) std::longjmp((region).JumpBuffer, 1)
#else
struct TProtectedRegion {
  void* JumpBuffer[5];  // for __builtin_setjmp / __builtin_longjmp
};
#define ENTER_PROTECTED_REGION(region) __builtin_setjmp((region).JumpBuffer)
#define RAISE_INTO_REGION(region) __builtin_longjmp((region).JumpBuffer, 1)
#endif
extern TProtectedRegion* ActiveProtectedRegion;

// Exit sequence.
[[noreturn]] void Halt(int32_t code);
[[noreturn]] void Do_Exit();
void InternalExit();
void FinalizeUnits();
void SysFlushStdIO();
void Dump_Stack(TextRec& f, FramePointer frame);
ShortString SysBacktraceStr(CodePointer address);
[[noreturn]] void System_Exit();

// Frame records: link to the caller's record, then the return address.
FramePointer Get_Caller_Frame(FramePointer frame);
CodePointer Get_Caller_Addr(FramePointer frame);

// The frame record of the routine that names it.  Wasm code cannot read its
// machine's frames, so there the web backend makes the records from the
// engine's stack trace, their return addresses wasm code offsets
// (web/frame_records.cpp); it is called only when an error is raised.
#ifdef __EMSCRIPTEN__
FramePointer FrameRecordOfCaller();
#define OWN_FRAME_RECORD() FrameRecordOfCaller()
#else
#define OWN_FRAME_RECORD() __builtin_frame_address(0)
#endif
