// A small program inside the program frame that faults on purpose, in the
// way its command line names, for the tests that watch it under wine:
//   divide        integer division by zero (it first writes the address of
//                 the dividing instruction as "divide at $XXXXXXXX")
//   float         x87 division by zero, which the control word unmasks
//   access        a read through a null pointer
//   raise CODE    RaiseException with the hexadecimal CODE
//   damaged       a range error whose backtrace meets a frame record that
//                 links to unreadable memory
//   recurse       a recursion without end
// It ends with the run-time error that the fault becomes.  Two more cases
// write what they find and end with Halt(0):
//   fpu           the x87 and SSE control words after start-up
//   prefetch      Is_Prefetch on a few instruction encodings
#include "core/faults.h"
#include "core/frame.h"
#include "core/textrec.h"

#include <cstdlib>
#include <cstring>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

extern "C" const char DividingInstruction[] asm("rtl_test_dividing_instruction");

namespace {

SmallInt A;

void Say(const char* text) {
  ShortString s;
  s.Assign(text, std::strlen(text));
  WriteString(0, StdOut, s);
  WriteLnEnd(StdOut);
}

// The words of the command line after the program's own name.
const char* Argument(int index) {
  static char words[4][64];
  const char* line = ::GetCommandLineA();
  int word = -1;
  while (*line != '\0') {
    while (*line == ' ') ++line;
    if (*line == '\0') break;
    const bool quoted = *line == '"';
    if (quoted) ++line;
    ++word;
    size_t n = 0;
    while (*line != '\0' && (quoted ? *line != '"' : *line != ' ')) {
      if (word >= 1 && word <= 4 && n + 1 < sizeof words[0]) words[word - 1][n++] = *line;
      ++line;
    }
    if (quoted && *line == '"') ++line;
    if (word >= 1 && word <= 4) words[word - 1][n] = '\0';
  }
  return index >= 1 && index <= word && index <= 4 ? words[index - 1] : "";
}

[[gnu::noinline, gnu::noclone]] int32_t Divide(int32_t dividend, int32_t divisor) {
  int32_t quotient = dividend;
  int32_t high = dividend < 0 ? -1 : 0;
  asm volatile(
      ".globl rtl_test_dividing_instruction\n"
      "rtl_test_dividing_instruction:\n\t"
      "idivl %[divisor]"
      : "+a"(quotient), "+d"(high)
      : [divisor] "r"(divisor));
  return quotient;
}

[[gnu::noinline]] void FloatDivide() {
  asm volatile("fld1\n\tfldz\n\tfdivrp\n\tfwait\n\tfstp %%st(0)" ::: "memory");
}

[[gnu::noinline]] int ReadThrough(const volatile int* pointer) { return *pointer; }

[[gnu::noinline]] void DamageCallerAndFail() {
  void** own = static_cast<void**>(__builtin_frame_address(0));
  void** caller = static_cast<void**>(own[0]);
  caller[0] = reinterpret_cast<void*>(uintptr_t{0xFFFF0000});  // above every frame, unreadable
  int32_t T = 99999;
  if (T > 32767) RangeError();
  A = static_cast<SmallInt>(T);
}

[[gnu::noinline]] void Middle() {
  DamageCallerAndFail();
  asm volatile("" ::: "memory");
}

volatile int RecursionLimit = 1 << 30;  // never reached: the stack ends first

[[gnu::noinline]] int Recurse(int depth) {
  volatile char room[256];
  room[0] = static_cast<char>(depth);
  if (depth >= RecursionLimit) return room[0];
  return Recurse(depth + 1) + room[0];
}

void SayHex(const char* label, uint32_t value) {
  ShortString line;
  line.Assign(label, std::strlen(label));
  const ShortStr<16> digits = HexStr(value);
  for (int i = 4; i < digits.Length; ++i) line.Append(digits.Chars[i]);  // the low 16 bits
  WriteString(0, StdOut, line);
  WriteLnEnd(StdOut);
}

void SayControlWords() {
  uint16_t x87 = 0;
  uint32_t sse = 0;
  asm volatile("fnstcw %0" : "=m"(x87));
  asm volatile("stmxcsr %0" : "=m"(sse));
  SayHex("x87 ", x87 & ~uint16_t{0x40});  // bit 6 is reserved and may read as set
  SayHex("sse ", sse & ~uint32_t{0x3F});  // without the sticky status flags
}

// Each encoding stands at the start of a 16-byte readable block.
void SayPrefetchAnswers() {
  static const uint8_t encodings[][16] = {
      {0x0F, 0x18, 0x00},                    // prefetchnta
      {0x0F, 0x0D, 0x08},                    // prefetchw
      {0x66, 0x2E, 0xF3, 0x0F, 0x18, 0x08},  // behind prefixes
      {0x0F, 0x0B},                          // ud2
      {0x90, 0x0F, 0x18},                    // another instruction first
      {0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66,
       0x66, 0x0F},  // 15 prefixes: the opcode lies beyond the scan
  };
  ShortString line = "prefetch";
  for (const auto& encoding : encodings) {
    line.Append(' ');
    line.Append(Is_Prefetch(encoding) ? '1' : '0');
  }
  line.Append(' ');
  line.Append(Is_Prefetch(reinterpret_cast<const void*>(uintptr_t{0xFFFF0000})) ? '1' : '0');
  WriteString(0, StdOut, line);
  WriteLnEnd(StdOut);
}

}  // namespace

TInitFinalTable INITFINAL = {1, 0, {{InitSystemModule, nullptr}}};

void ProgramBody() {
  InitializeUnits();
  const char* what = Argument(1);
  if (std::strcmp(what, "divide") == 0) {
    ShortString line = "divide at $";
    const ShortStr<16> digits = HexStr(reinterpret_cast<uintptr_t>(DividingInstruction));
    for (int i = 0; i < digits.Length; ++i) line.Append(digits.Chars[i]);
    WriteString(0, StdOut, line);
    WriteLnEnd(StdOut);
    A = static_cast<SmallInt>(Divide(7, 0));
  } else if (std::strcmp(what, "float") == 0) {
    FloatDivide();
  } else if (std::strcmp(what, "access") == 0) {
    A = static_cast<SmallInt>(ReadThrough(nullptr));
  } else if (std::strcmp(what, "raise") == 0) {
    ::RaiseException(static_cast<DWORD>(std::strtoul(Argument(2), nullptr, 16)), 0, 0, nullptr);
  } else if (std::strcmp(what, "damaged") == 0) {
    Middle();
  } else if (std::strcmp(what, "recurse") == 0) {
    A = static_cast<SmallInt>(Recurse(0));
  } else if (std::strcmp(what, "fpu") == 0) {
    SayControlWords();
    Halt(0);
  } else if (std::strcmp(what, "prefetch") == 0) {
    SayPrefetchAnswers();
    Halt(0);
  }
  Say("no fault");
}
