// Small programs that run inside the program frame, one scenario each
// (chosen by FRAME_CASE at build time), for the tests that watch them from
// outside: their report, their exit code and their module table.
#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "core/frame.h"
#include "core/handleio.h"
#include "core/readint.h"

// The program's variable, and a source of values the compiler cannot fold,
// so every checked store stays where the statement is.
volatile SmallInt A;
volatile int32_t Opaque = 0;

namespace {

[[maybe_unused]] void Say(const char* text) {
  TextRec& f = StdOut;
  ShortString s;
  s.Assign(text, std::strlen(text));
  WriteString(0, f, s);
  WriteLnEnd(f);
}

// Module table: entry 1 is the core module; the entries report their
// finalisation in the cases about the module table and the exit sequence,
// and entry 4 can fail in its initialisation.
constexpr bool kTraceFinals =
    FRAME_CASE == FRAME_INIT_ERROR || FRAME_CASE == FRAME_EXIT_ERROR || FRAME_CASE == FRAME_HALT;
void Trace(const char* text) {
  if (kTraceFinals) Say(text);
}
void Final1() { Trace("final 1"); }
void Init2() {}
void Final2() { Trace("final 2"); }
void Final3() {
  Trace("final 3");
#if FRAME_CASE == FRAME_EXIT_ERROR
  int32_t T = 70000;
  if (T > 32767) RangeError();
  A = static_cast<SmallInt>(T);
#endif
}
void Init4() {
#if FRAME_CASE == FRAME_INIT_ERROR
  int32_t T = -40000;
  if (T < -32768 || T > 32767) RangeError();
  A = static_cast<SmallInt>(T);
#endif
}
void Final4() { Trace("final 4"); }

// Recursion whose every level keeps a frame record.
[[gnu::noinline, maybe_unused]] void Deep(int levels) {
  if (levels > 0) {
    Deep(levels - 1);
    asm volatile("" ::: "memory");  // keeps the call from becoming a loop
    return;
  }
  int32_t T = 32768;
  if (T > 32767) RangeError();
  A = static_cast<SmallInt>(T);
}

// Counts the lines of the backtrace on standard error, whatever standard
// output is.
[[maybe_unused]] ShortString CountingBacktraceStr(CodePointer address) {
  ssize_t ignored = write(2, "#", 1);
  (void)ignored;
  return SysBacktraceStr(address);
}

// A fault on reading a damaged frame record becomes a run-time error, as
// the fault interception makes it.
[[maybe_unused]] void FaultToError(int) { HandleError(216); }

[[gnu::noinline]] void DamageCallerAndFail(void* damaged) {
  void** own = static_cast<void**>(__builtin_frame_address(0));
  void** caller = static_cast<void**>(own[0]);
  caller[0] = damaged;  // the caller's link to the body's frame
  int32_t T = 99999;
  if (T > 32767) RangeError();
  A = static_cast<SmallInt>(T);
}

[[gnu::noinline, maybe_unused]] void Middle(void* damaged) {
  DamageCallerAndFail(damaged);
  asm volatile("" ::: "memory");
}

// Tells on standard error that the error hook ran, and with what.
[[maybe_unused]] void TellingErrorProc(int32_t number, CodePointer, FramePointer) {
  char text[32] = "error proc ";
  ShortString digits;
  Int_Str(number, digits);
  std::memcpy(text + 11, digits.Chars, digits.Length);
  text[11 + digits.Length] = '\n';
  ssize_t ignored = write(2, text, 12u + digits.Length);
  (void)ignored;
}

void SecondExitProc() { Say("exit proc 2"); }
[[maybe_unused]] void FirstExitProc() {
  Say("exit proc 1");
  ExitProc = SecondExitProc;
}

}  // namespace

TInitFinalTable INITFINAL = {
    4,
    0,
    {
        {InitSystemModule, Final1},
        {Init2, Final2},
        {nullptr, Final3},
        {Init4, Final4},
    },
};

void ProgramBody() {
  InitializeUnits();
#if FRAME_CASE == FRAME_RANGE
  ErrorProc = TellingErrorProc;
  int32_t T = Opaque + 40000;
  if (T < -32768 || T > 32767) { RangeError(); } A = static_cast<SmallInt>(T);  // fails here: range
#elif FRAME_CASE == FRAME_OVERFLOW
  int32_t X = Opaque + 2147483647, Y = 1, Z;
  if (__builtin_add_overflow(X, Y, &Z)) { OverflowError(); } A = static_cast<SmallInt>(Z);  // fails here: overflow
#elif FRAME_CASE == FRAME_IO_ERROR
  int32_t T;
  ReadInteger(GetInput(), T); IOCheck(); A = static_cast<SmallInt>(T);  // fails here: io_error
#elif FRAME_CASE == FRAME_READ_ECHO
  // Reads numbers until end of input and writes each one back.
  for (;;) {
    int32_t T;
    TextRec& in = GetInput();
    ReadInteger(in, T);
    IOCheck();
    if (T < -32768 || T > 32767) RangeError();
    A = static_cast<SmallInt>(T);
    ReadEnd(in);
    IOCheck();
    if (T == 0 && in.BufEnd == 0) Halt(0);  // end of input
    TextRec& out = GetOutput();
    WriteInteger(0, out, A);
    IOCheck();
    WriteLnEnd(out);
    IOCheck();
  }
#elif FRAME_CASE == FRAME_HALT
  TextRec& out = GetOutput();
  WriteString(0, out, "before halt");
  IOCheck();
  WriteLnEnd(out);
  IOCheck();
  Halt(7);
#elif FRAME_CASE == FRAME_RUN_ERROR
  ErrorProc = TellingErrorProc;  // RunError passes it by
  RunError(3); A = 3;  // fails here: run_error
#elif FRAME_CASE == FRAME_DEEP
  BacktraceStrFunc = CountingBacktraceStr;
  Deep(300);
#elif FRAME_CASE == FRAME_DAMAGED_UNMAPPED
  struct sigaction action = {};
  action.sa_handler = FaultToError;
  action.sa_flags = SA_NODEFER;
  sigaction(SIGSEGV, &action, nullptr);
  sigaction(SIGBUS, &action, nullptr);
  // Above every frame and mapped nowhere.
  Middle(reinterpret_cast<void*>(uintptr_t{1} << 46));
#elif FRAME_CASE == FRAME_DAMAGED_DOWNWARD
  Middle(static_cast<char*>(__builtin_frame_address(0)) - 4096);
#elif FRAME_CASE == FRAME_EXIT_ERROR
  ExitProc = FirstExitProc;
  int32_t X = -2147483647 - 1, Y = 1, Z;
  if (__builtin_sub_overflow(X, Y, &Z)) OverflowError();
  A = static_cast<SmallInt>(Z);
#elif FRAME_CASE == FRAME_INIT_ERROR
  Say("body reached");
#endif
}
