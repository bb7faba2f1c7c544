// Processor fault interception and the floating-point environment.
#pragma once

#include <cstdint>

#include "core/frame.h"

inline constexpr int MaxExceptLevel = 16;
extern uint8_t ExceptLevel;  // diverted faults not yet raised
extern CodePointer ExceptEip[MaxExceptLevel];
extern uint8_t ExceptError[MaxExceptLevel];
extern bool ResetFPU[MaxExceptLevel];

inline constexpr uint16_t Default8087CW = 0x1332;
inline constexpr uint32_t MXCSR = 0x1900;
extern bool SSESupport;  // the processor runs SSE and the probe did not fault

void Install_Exception_Handlers();
void Remove_Exception_Handlers();
void SysInitFPU();
void SysResetFPU();
void JumpToHandleErrorFrame();
bool Is_Prefetch(const void* address);

// Raises the latest diverted fault as a run-time error with the frame of the
// faulting routine; JumpToHandleErrorFrame's assembly calls it by this name.
extern "C" [[noreturn, gnu::used]] void RaiseDivertedFault(FramePointer frame) asm(
    "rtl_raise_diverted_fault");
