// The exception codes that a processor fault (or the system) reports, and
// the run-time error each one becomes.  Two codes are sometimes resumed
// instead (a prefetch access violation, the start-up SSE probe); the filter
// decides that before it asks here.
#include "backends/win32/fault_table.h"

namespace platform::win32 {

namespace {

struct TFaultCode {
  uint32_t Code;
  TFaultMapping Mapping;
};

constexpr TFaultCode FaultCodes[] = {
    {0xC0000094, {200, true}},   // STATUS_INTEGER_DIVIDE_BY_ZERO
    {0xC000008E, {200, true}},   // STATUS_FLOAT_DIVIDE_BY_ZERO
    {0xC000008C, {201, false}},  // STATUS_ARRAY_BOUNDS_EXCEEDED
    {0xC00000FD, {202, false}},  // STATUS_STACK_OVERFLOW
    {0xC0000091, {205, true}},   // STATUS_FLOAT_OVERFLOW
    {0xC000008D, {206, true}},   // STATUS_FLOAT_DENORMAL_OPERAND
    {0xC0000093, {206, true}},   // STATUS_FLOAT_UNDERFLOW
    {0xC000008F, {207, true}},   // STATUS_FLOAT_INEXACT_RESULT
    {0xC0000090, {207, true}},   // STATUS_FLOAT_INVALID_OPERATION
    {0xC0000092, {207, true}},   // STATUS_FLOAT_STACK_CHECK
    {0xC0000095, {215, false}},  // STATUS_INTEGER_OVERFLOW
    {0xC000001D, {216, true}},   // STATUS_ILLEGAL_INSTRUCTION
    {0xC0000005, {216, true}},   // STATUS_ACCESS_VIOLATION
    {0xC000013A, {217, true}},   // STATUS_CONTROL_C_EXIT
    {0xC0000096, {218, false}},  // STATUS_PRIVILEGED_INSTRUCTION
};

constexpr uint32_t SeverityError = 0xC0000000;  // both top bits set

}  // namespace

TFaultMapping MapExceptionCode(uint32_t code) {
  for (const TFaultCode& entry : FaultCodes) {
    if (entry.Code == code) return entry.Mapping;
  }
  if ((code & SeverityError) == SeverityError) return {217, true};
  return {255, true};
}

}  // namespace platform::win32
