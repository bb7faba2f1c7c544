// Processor fault interception on Windows: the process-wide unhandled-fault
// filter turns a fault into a diverted run-time error.  The faulting thread
// resumes at JumpToHandleErrorFrame with the stack and frame pointer of the
// fault, and raises the error there as if the faulting instruction had
// called HandleErrorAddrFrame.
#include "core/faults.h"
#include "backends/win32/fault_table.h"
#include "core/fpu_probe.h"
#include "backends/win32/windows_headers.h"

namespace {

uint16_t StackSegment = 0;  // the selector of the stack the body runs on

// The stack that the system keeps for the thread behind a stack overflow:
// the filter and then the whole error path, report included, run there.
constexpr ULONG StackOverflowGuarantee = 64 * 1024;

uint16_t CurrentStackSegment() {
  uint16_t selector = 0;
  asm volatile("movw %%ss, %0" : "=r"(selector));
  return selector;
}

LONG ContinueAt(EXCEPTION_POINTERS* pointers, DWORD eip) {
  pointers->ContextRecord->Eip = eip;
  pointers->ExceptionRecord->ExceptionCode = 0;
  return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

// Entered by the filter's change of the instruction pointer, not by a call:
// the frame pointer still holds the faulting routine's frame record, which
// becomes the frame of the error.
[[gnu::naked]] void JumpToHandleErrorFrame() {
  asm("pushl %ebp\n\t"
      "call rtl_raise_diverted_fault\n\t");
}

extern "C" LONG WINAPI syswin32_i386_exception_handler(EXCEPTION_POINTERS* pointers) {
  const CONTEXT& context = *pointers->ContextRecord;
  if (static_cast<uint16_t>(context.SegSs) != StackSegment) return EXCEPTION_CONTINUE_SEARCH;

  const uint32_t code = pointers->ExceptionRecord->ExceptionCode;
  if (code == STATUS_ACCESS_VIOLATION &&
      Is_Prefetch(reinterpret_cast<const void*>(static_cast<uintptr_t>(context.Eip)))) {
    return ContinueAt(pointers, context.Eip);
  }
  if (code == STATUS_ILLEGAL_INSTRUCTION && SSEProbeRunning) {
    SSESupport = false;
    return ContinueAt(pointers, context.Eip + SSEProbeLength);
  }

  if (ExceptLevel >= MaxExceptLevel) return EXCEPTION_CONTINUE_SEARCH;
  const platform::win32::TFaultMapping mapping = platform::win32::MapExceptionCode(code);
  ExceptEip[ExceptLevel] = reinterpret_cast<CodePointer>(static_cast<uintptr_t>(context.Eip));
  ExceptError[ExceptLevel] = mapping.Error;
  ResetFPU[ExceptLevel] = mapping.Reset;
  ++ExceptLevel;
  return ContinueAt(pointers, static_cast<DWORD>(reinterpret_cast<uintptr_t>(&JumpToHandleErrorFrame)));
}

void Install_Exception_Handlers() {
  StackSegment = CurrentStackSegment();
  ULONG guarantee = StackOverflowGuarantee;
  ::SetThreadStackGuarantee(&guarantee);
  ::SetUnhandledExceptionFilter(syswin32_i386_exception_handler);
}

void Remove_Exception_Handlers() { ::SetUnhandledExceptionFilter(nullptr); }

// Reads the instruction from our own process, so that an address that
// cannot be read gives false instead of a second fault.
bool Is_Prefetch(const void* address) {
  constexpr SIZE_T InstructionBytes = 16;
  constexpr int ScannedBytes = 15;
  uint8_t bytes[InstructionBytes] = {};
  SIZE_T read = 0;
  if (!::ReadProcessMemory(::GetCurrentProcess(), address, bytes, InstructionBytes, &read) ||
      read != InstructionBytes) {
    return false;
  }
  for (int i = 0; i < ScannedBytes; ++i) {
    switch (bytes[i]) {
      case 0x26: case 0x2E: case 0x36: case 0x3E:  // segment prefixes
      case 0x64: case 0x65:                        // FS, GS
      case 0x66: case 0x67:                        // operand and address size
      case 0xF0: case 0xF2: case 0xF3:             // lock, repeat
        continue;
      case 0x0F:
        return i + 1 < static_cast<int>(InstructionBytes) &&
               (bytes[i + 1] == 0x0D || bytes[i + 1] == 0x18);
      default:
        return false;
    }
  }
  return false;
}
