// Where a frame record keeps the link to the caller's frame record and the
// return address into the caller, in words from the address that the frame
// pointer holds.
#pragma once

#if defined(__arm__)
// ARM code with the procedure call standard's frame: the frame pointer
// points at the saved pc, below which lie lr, sp and the caller's fp.
inline constexpr int FrameLinkSlot = -3;
inline constexpr int FrameReturnSlot = -1;
#else
// The caller's link, then the return address (x86, aarch64).
inline constexpr int FrameLinkSlot = 0;
inline constexpr int FrameReturnSlot = 1;
#endif
