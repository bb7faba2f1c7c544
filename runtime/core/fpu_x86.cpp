// The floating-point environment of the x86 builds (x86-64 on Linux, i386 on
// Windows): the x87 control word always, the SSE control word when SSE is
// usable.  Whether it is gets asked anew at every initialisation: CPUID must
// exist (the ID flag of EFLAGS can be toggled), report SSE, and an SSE
// instruction must run.  An x86-64 processor passes all three, but the check
// stays, so that the rule is the same everywhere.
#include "core/faults.h"
#include "core/fpu_probe.h"

#if defined(__x86_64__) && defined(__GLIBC__)
#include <sys/platform/x86.h>
#endif

volatile bool SSEProbeRunning = false;

namespace {

constexpr uint32_t EflagsId = uint32_t{1} << 21;

#if defined(__x86_64__)
// The pushes step over the red zone, where the compiler may keep locals.
bool CpuidAvailable() {
  uint64_t before = 0;
  uint64_t after = 0;
  asm volatile(
      "subq $128, %%rsp\n\t"
      "pushfq\n\t"
      "popq %0\n\t"
      "movq %0, %1\n\t"
      "xorq %2, %1\n\t"
      "pushq %1\n\t"
      "popfq\n\t"
      "pushfq\n\t"
      "popq %1\n\t"
      "pushq %0\n\t"
      "popfq\n\t"
      "addq $128, %%rsp\n\t"
      : "=&r"(before), "=&r"(after)
      : "r"(uint64_t{EflagsId})
      : "cc", "memory");
  return ((before ^ after) & EflagsId) != 0;
}
#else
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
      : "cc", "memory");
  return ((before ^ after) & EflagsId) != 0;
}
#endif

// The C library of the Linux builds has run CPUID at its start-up and keeps
// the registers it returned; that copy of leaf 1's EDX is read instead of
// running the instruction again, which under a hypervisor leaves the guest
// and costs microseconds.
#if defined(__x86_64__) && defined(__GLIBC__)
bool CpuidReportsSse() { return CPU_FEATURE_PRESENT(SSE); }
#else
constexpr uint32_t CpuidEdxSse = uint32_t{1} << 25;

bool CpuidReportsSse() {
  uint32_t eax = 1, ebx = 0, ecx = 0, edx = 0;
  asm volatile("cpuid" : "+a"(eax), "=b"(ebx), "+c"(ecx), "=d"(edx));
  return (edx & CpuidEdxSse) != 0;
}
#endif

// A register-to-register move of SSEProbeLength bytes, which changes no
// register; on a processor without SSE the fault handling clears SSESupport
// and resumes behind it.
void RunSseProbe() {
  SSESupport = true;
  SSEProbeRunning = true;
  asm volatile("movaps %%xmm0, %%xmm0" ::: "memory");
  SSEProbeRunning = false;
}

void LoadControlWords() {
  const uint16_t control = Default8087CW;
  const uint32_t sse = MXCSR;
  asm volatile("fninit\n\tfldcw %0" : : "m"(control) : "memory");
  if (SSESupport) asm volatile("ldmxcsr %0" : : "m"(sse) : "memory");
}

}  // namespace

void SysInitFPU() {
  SSESupport = false;
  if (CpuidAvailable() && CpuidReportsSse()) RunSseProbe();
  LoadControlWords();
}

void SysResetFPU() { LoadControlWords(); }
