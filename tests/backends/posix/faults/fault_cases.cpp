// Small programs that fault on purpose, one fault each (chosen by FAULT_CASE
// at build time).  Their module table is the standard one without the
// console driver: the report goes to StdOut all the same.  Every fault is made by
// an instruction the compiler has to keep (inline assembly); where the
// report's address must be that of the faulting instruction, the instruction
// carries the global label fault_site, which the tests look up.
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "core/faults.h"
#include "core/frame.h"
#include "core/handleio.h"
#include "core/fpu_probe.h"

#define FAULT_SITE ".globl fault_site\nfault_site:\n\t"

namespace {

volatile int32_t Zero = 0;
volatile int32_t MinusOne = -1;
volatile double DoubleZero = 0.0;
volatile double DoubleOne = 1.0;
volatile double DoubleHuge = 1.0e300;
volatile bool KeepGoing = true;

[[maybe_unused]] void Say(const char* text) {
  ShortString s;
  s.Assign(text, std::strlen(text));
  WriteString(0, StdOut, s);
  WriteLnEnd(StdOut);
}

// A process killed by a signal leaves no core file behind in the tests.
[[maybe_unused]] void NoCoreFile() {
  rlimit none = {0, 0};
  setrlimit(RLIMIT_CORE, &none);
}

// A read at address 0, written where the fault is to happen (a routine of
// its own would add its frame to the backtrace).
#define READ_NULL()                                                                      \
  do {                                                                                   \
    int32_t value = 0;                                                                   \
    const int32_t* nowhere = nullptr;                                                    \
    asm volatile(FAULT_SITE "movl (%1), %0" : "=r"(value) : "r"(nowhere) : "memory");    \
  } while (false)

// Recursion without end; every level keeps a frame record.
[[gnu::noinline, maybe_unused]] void Recurse(int depth) {
  char pad[48];
  pad[0] = static_cast<char>(depth);
  asm volatile("" : : "r"(pad) : "memory");  // the frame keeps its array
  if (KeepGoing) Recurse(depth + 1);
  asm volatile("" ::: "memory");
}

#if FAULT_CASE == FAULT_NEAR_GUARD
// Goes down the stack until a kilobyte above the guard page, and faults
// there.  Never inlined or cloned, so that the faulting read exists once.
[[gnu::noipa]] void DescendToGuard() {
  char pad[64];
  asm volatile("" : : "r"(pad) : "memory");
  const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  const uintptr_t guardEnd = reinterpret_cast<uintptr_t>(StackGuardStart) + StackGuardSize;
  if (here > guardEnd + 1024) {
    DescendToGuard();
    asm volatile("" ::: "memory");
    return;
  }
  READ_NULL();
}
#endif

// Recursion whose frames are larger than the guard page: the stack pointer
// jumps past it.
[[gnu::noinline, maybe_unused]] void RecurseInLargeFrames(int depth) {
  char large[64 * 1024];
  large[0] = static_cast<char>(depth);
  asm volatile("" : : "r"(large) : "memory");
  if (KeepGoing) RecurseInLargeFrames(depth + 1);
  asm volatile("" ::: "memory");
}

// The control words as the floating-point units show them; bit 6 of the
// x87 control word always reads as 1.
[[maybe_unused]] void SayControlWords() {
  uint16_t control = 0;
  uint32_t sse = 0;
  asm volatile("fnstcw %0\n\tstmxcsr %1" : "=m"(control), "=m"(sse));
  char line[64];
  std::snprintf(line, sizeof line, "x87 %04X sse %04X usable %d", control & ~0x40u, sse,
                SSESupport ? 1 : 0);
  Say(line);
}

// Runs x87 code before the error is recorded: it would fault again if the
// floating-point state had not been reset.
[[maybe_unused]] void UseX87(int32_t, CodePointer, FramePointer) {
  asm volatile("fld1\n\tfstp %%st(0)\n\tfwait" ::: "memory");
  Say("x87 usable after the fault");
}

#if FAULT_CASE == FAULT_FAULTING_ERROR_PROC
// Faults whenever an error is raised, the error of its own fault included.
void FaultingErrorProc(int32_t, CodePointer, FramePointer) { READ_NULL(); }
#endif

#if FAULT_CASE == FAULT_EXIT_FAULT
void FaultingExitProc() {
  Say("exit procedure");
  READ_NULL();
}
#endif

[[gnu::noinline, maybe_unused]] void DamageCallerAndFail(void* damaged) {
  void** own = static_cast<void**>(__builtin_frame_address(0));
  void** caller = static_cast<void**>(own[0]);
  caller[0] = damaged;  // the caller's link to the body's frame
  int32_t T = 99999;
  if (T > 32767) RangeError();
}

[[gnu::noinline, maybe_unused]] void Middle(void* damaged) {
  DamageCallerAndFail(damaged);
  asm volatile("" ::: "memory");
}

alignas(16) [[maybe_unused]] unsigned char ForeignStack[64 * 1024];

}  // namespace

TInitFinalTable INITFINAL = {
    3,
    0,
    {
        {InitSystemModule, nullptr},
        {InitResourceModule, nullptr},
        {nullptr, FinalizeResourceStringModule},
    },
};

void ProgramBody() {
  InitializeUnits();
#if FAULT_CASE == FAULT_INT_DIVIDE
  int32_t a = 7, d = 0;
  asm volatile("cltd\n\t" FAULT_SITE "idivl %2" : "+a"(a), "=&d"(d) : "r"(Zero));
#elif FAULT_CASE == FAULT_INT_OVERFLOW
  int32_t a = INT_MIN, d = 0;
  asm volatile("cltd\n\t" FAULT_SITE "idivl %2" : "+a"(a), "=&d"(d) : "m"(MinusOne));
#elif FAULT_CASE == FAULT_NULL_READ
  READ_NULL();
#elif FAULT_CASE == FAULT_RECURSION
  Recurse(0);
#elif FAULT_CASE == FAULT_LARGE_FRAMES
  RecurseInLargeFrames(0);
#elif FAULT_CASE == FAULT_NEAR_GUARD
  DescendToGuard();
#elif FAULT_CASE == FAULT_FLOAT_DIVIDE
  double x = DoubleOne;
  asm volatile(FAULT_SITE "divsd %1, %0" : "+x"(x) : "x"(DoubleZero));
#elif FAULT_CASE == FAULT_FLOAT_OVERFLOW
  double x = DoubleHuge;
  asm volatile(FAULT_SITE "mulsd %1, %0" : "+x"(x) : "x"(DoubleHuge));
#elif FAULT_CASE == FAULT_FLOAT_INVALID
  double x = DoubleZero;
  asm volatile(FAULT_SITE "divsd %1, %0" : "+x"(x) : "x"(DoubleZero));
#elif FAULT_CASE == FAULT_X87_INVALID
  ErrorProc = UseX87;
  // The square root of -1 is invalid; x87 faults show at the next waiting
  // instruction.
  asm volatile("fld1\n\tfchs\n\tfsqrt\n\t" FAULT_SITE "fwait\n\tfstp %%st(0)" ::: "memory");
#elif FAULT_CASE == FAULT_ILLEGAL
  asm volatile(FAULT_SITE "ud2");
#elif FAULT_CASE == FAULT_PRIVILEGED
  asm volatile(FAULT_SITE "hlt");
#elif FAULT_CASE == FAULT_BUS_ERROR
  // A page of a mapping that lies beyond the end of its (empty) file.
  int fd = memfd_create("empty", 0);
  void* page = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
  int32_t value = 0;
  asm volatile(FAULT_SITE "movl (%1), %0" : "=r"(value) : "r"(page) : "memory");
#elif FAULT_CASE == FAULT_SENT_SIGNAL
  // SIGSEGV sent by the process itself: it arrives as the system call returns.
  long result = SYS_tgkill;
  asm volatile("syscall\n\t" FAULT_SITE
               : "+a"(result)
               : "D"(static_cast<long>(getpid())), "S"(static_cast<long>(syscall(SYS_gettid))),
                 "d"(static_cast<long>(SIGSEGV))
               : "rcx", "r11", "memory");
#elif FAULT_CASE == FAULT_BACKTRACE_FAULT
  Middle(reinterpret_cast<void*>(uintptr_t{1} << 46));  // above every frame, mapped nowhere
#elif FAULT_CASE == FAULT_EXIT_FAULT
  ExitProc = FaultingExitProc;
  int32_t T = 40000;
  if (T > 32767) RangeError();
#elif FAULT_CASE == FAULT_FAULTING_ERROR_PROC
  NoCoreFile();
  ErrorProc = FaultingErrorProc;
  int32_t T = 40000;
  if (T > 32767) RangeError();
#elif FAULT_CASE == FAULT_LEVEL_FULL
  NoCoreFile();
  ExceptLevel = MaxExceptLevel;
  READ_NULL();
#elif FAULT_CASE == FAULT_FOREIGN_STACK
  NoCoreFile();
  asm volatile(
      "movq %%rsp, %%rbx\n\t"
      "movq %0, %%rsp\n\t"
      "movl 0, %%eax\n\t"
      "movq %%rbx, %%rsp\n\t"
      :
      : "r"(ForeignStack + sizeof ForeignStack)
      : "rax", "rbx", "memory");
#elif FAULT_CASE == FAULT_SSE_PROBE
  // A probe instruction that faults, as on a processor without SSE: a
  // 3-byte instruction that is illegal everywhere (UD2 and a NOP).
  Say(SSESupport ? "sse before the probe" : "no sse before the probe");
  uint32_t masked = 0x1F80;
  asm volatile("ldmxcsr %0" : : "m"(masked));
  SSEProbeRunning = true;
  asm volatile(".byte 0x0f, 0x0b, 0x90" ::: "memory");
  SSEProbeRunning = false;
  Say(SSESupport ? "sse after the probe" : "no sse after the probe");
  SysResetFPU();
  SayControlWords();
  Halt(0);
#elif FAULT_CASE == FAULT_FPU_DEFAULTS
  SayControlWords();
  Halt(0);
#endif
  Say("not reached");
  Halt(1);
}
