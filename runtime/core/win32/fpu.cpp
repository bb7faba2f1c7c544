// The floating-point environment of the i386 build: the x87 control word
// always, the SSE control word when the processor has SSE.  Whether it has is
// asked anew at every initialisation: CPUID must exist (the ID flag of
// EFLAGS can be toggled), report SSE, and an SSE instruction must run.
#include "core/faults.h"
#include "core/win32/fpu_probe.h"

volatile bool SSEProbeRunning = false;

namespace {

constexpr uint32_t EflagsId = 1u << 21;
constexpr uint32_t CpuidEdxSse = 1u << 25;

bool CpuidAvailable() {
  uint32_t before = 0;
  uint32_t after = 0;
  asm volatile(
      "pushfl\n\t"
      "popl %0\n\t"
      "movl %0, %1\n\t"
      "xorl %2, %1\n\t"
      "pushl %1\n\t"
      "popfl\n\t"
      "pushfl\n\t"
      "popl %1\n\t"
      "pushl %0\n\t"
      "popfl\n\t"
      : "=&r"(before), "=&r"(after)
      : "i"(EflagsId)
      : "cc");
  return ((before ^ after) & EflagsId) != 0;
}

bool CpuidReportsSse() {
  uint32_t eax = 1, ebx = 0, ecx = 0, edx = 0;
  asm volatile("cpuid" : "+a"(eax), "=b"(ebx), "=c"(ecx), "=d"(edx));
  return (edx & CpuidEdxSse) != 0;
}

// A register-to-register move, SSEProbeLength bytes long; on a processor
// without SSE the fault filter clears SSESupport and resumes behind it.
void RunSseProbe() {
  SSESupport = true;
  SSEProbeRunning = true;
  asm volatile("movaps %%xmm0, %%xmm0" ::: "memory");
  SSEProbeRunning = false;
}

void LoadControlWords() {
  const uint16_t control = Default8087CW;
  const uint32_t sse = MXCSR;
  asm volatile("fninit\n\tfldcw %0" : : "m"(control));
  if (SSESupport) asm volatile("ldmxcsr %0" : : "m"(sse));
}

}  // namespace

void SysInitFPU() {
  SSESupport = false;
  if (CpuidAvailable() && CpuidReportsSse()) RunSseProbe();
  LoadControlWords();
}

void SysResetFPU() { LoadControlWords(); }
