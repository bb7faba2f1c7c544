// Small programs that fault on purpose on aarch64 and 32-bit ARM, one fault
// each (chosen by FAULT_CASE at build time).  Their module table is the
// standard one without the console driver: the report goes to StdOut all
// the same.  Every fault is made by an instruction the compiler has to keep
// (inline assembly), which carries the global label fault_site that the
// tests look up.
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/faults.h"
#include "core/frame.h"
#include "core/handleio.h"

#if !defined(__aarch64__) && !defined(__arm__)
#error "these fault cases are written for aarch64 and 32-bit ARM"
#endif

#define FAULT_SITE ".globl fault_site\nfault_site:\n\t"

// A 32-bit load from the address in operand 1 into operand 0.
#if defined(__aarch64__)
#define LOAD_WORD "ldr %w0, [%1]"
#else
#define LOAD_WORD "ldr %0, [%1]"
#endif

namespace {

volatile int32_t Zero = 0;
volatile bool KeepGoing = true;
alignas(16) [[maybe_unused]] uint32_t Words[4] = {};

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

// Recursion without end; every level keeps a frame record.
[[gnu::noinline, maybe_unused]] void Recurse(int depth) {
  char pad[48];
  pad[0] = static_cast<char>(depth);
  asm volatile("" : : "r"(pad) : "memory");  // the frame keeps its array
  if (KeepGoing) Recurse(depth + 1);
  asm volatile("" ::: "memory");
}

using TNowhere = void (*)();
[[maybe_unused]] TNowhere volatile Nowhere = reinterpret_cast<TNowhere>(uintptr_t{0x100});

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
#if FAULT_CASE == FAULT_NULL_READ
  int32_t value = 0;
  const int32_t* nowhere = nullptr;
  asm volatile(FAULT_SITE LOAD_WORD : "=r"(value) : "r"(nowhere) : "memory");
#elif FAULT_CASE == FAULT_LONG_DIVIDE
  // The 64-bit division helper, whose hook for a divisor of 0 is another.
  asm volatile("mov r0, #7\n\t"
               "mov r1, #0\n\t"
               "mov r2, %0\n\t"
               "mov r3, %0\n\t" FAULT_SITE "bl __aeabi_ldivmod"
               :
               : "r"(Zero)
               : "r0", "r1", "r2", "r3", "r12", "lr", "memory", "cc");
#elif FAULT_CASE == FAULT_LEVEL_FULL
  // With 16 faults pending, the next one is left to the platform.
  NoCoreFile();
  ExceptLevel = MaxExceptLevel;
  int32_t value = 0;
  const int32_t* nowhere = nullptr;
  asm volatile(LOAD_WORD : "=r"(value) : "r"(nowhere) : "memory");
#elif FAULT_CASE == FAULT_WILD_CALL
  // A call to an address where nothing is mapped: the fault is at that
  // address itself, where the prefetch check finds nothing to read.
  Nowhere();
#elif FAULT_CASE == FAULT_LIBRARY_READ
  // A fault inside the C library, whose 32-bit ARM code is Thumb code while
  // the runtime's resumption point is ARM code.
  const char* volatile nowhere = nullptr;
  char line[32];
  std::snprintf(line, sizeof line, "length %zu", std::strlen(nowhere));
  Say(line);
#elif FAULT_CASE == FAULT_ILLEGAL
  asm volatile(FAULT_SITE "udf #0" ::: "memory");
#elif FAULT_CASE == FAULT_RECURSION
  Recurse(0);
#elif FAULT_CASE == FAULT_UNALIGNED_EXCLUSIVE
  // An exclusive load must be aligned, whatever the processor allows for
  // ordinary loads.
  uint32_t value = 0;
  const unsigned char* odd = reinterpret_cast<const unsigned char*>(Words) + 1;
#if defined(__aarch64__)
  asm volatile(FAULT_SITE "ldxr %w0, [%1]" : "=r"(value) : "r"(odd) : "memory");
#else
  asm volatile(FAULT_SITE "ldrex %0, [%1]" : "=r"(value) : "r"(odd) : "memory");
#endif
#elif FAULT_CASE == FAULT_BREAKPOINT
#if defined(__aarch64__)
  asm volatile(FAULT_SITE "brk #0" ::: "memory");
#else
  asm volatile(FAULT_SITE "bkpt #0" ::: "memory");
#endif
#elif FAULT_CASE == FAULT_INT_DIVIDE
#if defined(__aarch64__)
  // The processor's division by zero gives 0 and raises nothing.
  int32_t quotient = 1;
  asm volatile(FAULT_SITE "sdiv %w0, %w1, %w2" : "=r"(quotient) : "r"(7), "r"(Zero));
  char line[32];
  std::snprintf(line, sizeof line, "quotient %d", static_cast<int>(quotient));
  Say(line);
  Halt(0);
#else
  // The division helper of the run-time ABI, called as the compiler does.
  asm volatile("mov r0, #7\n\t"
               "mov r1, %0\n\t" FAULT_SITE "bl __aeabi_idiv"
               :
               : "r"(Zero)
               : "r0", "r1", "r2", "r3", "r12", "lr", "memory", "cc");
#endif
#endif
  Say("not reached");
  Halt(1);
}
