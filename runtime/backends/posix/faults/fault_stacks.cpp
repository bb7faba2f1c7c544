// One mapping holds the program body's stack and both fault stacks, from
// the lowest address: guard, body stack, guard, alternate signal stack,
// guard, reserve.  One mapping in place of two saves a mapping's set-up at
// start-up; every stack keeps its guard page below it.  Where there is no
// room for all of it, the fault stacks are mapped alone and the body's
// stack is mapped (or not) by itself.
#include "backends/posix/faults/fault_stacks.h"

#include <sys/mman.h>
#include <unistd.h>

#include "core/frame.h"

namespace platform::posix::faults {

namespace {

constexpr uintptr_t AlternateStackSize = 64 * 1024;
constexpr uintptr_t ReserveStackSize = 128 * 1024;

alignas(16) unsigned char StaticAlternate[AlternateStackSize];
alignas(16) unsigned char StaticReserve[ReserveStackSize];
unsigned char* AlternateLow = StaticAlternate;
unsigned char* ReserveLow = StaticReserve;
// The body's stack with its guard page, until the body takes it.
void* BodyGuard = nullptr;
uintptr_t BodyGuardSize = 0;

TStackRange RangeOf(unsigned char* low, uintptr_t size) {
  const uintptr_t start = reinterpret_cast<uintptr_t>(low);
  return {start, start + size};
}

// Maps guard, [body stack, guard,] alternate stack, guard, reserve with
// bodySize bytes for the body's stack (0: none); false when that fails.
bool MapStacks(uintptr_t page, uintptr_t bodySize) {
  const uintptr_t bodyPart = bodySize != 0 ? page + bodySize : 0;
  const uintptr_t size = bodyPart + page + AlternateStackSize + page + ReserveStackSize;
  void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | (bodySize != 0 ? MAP_NORESERVE : 0), -1, 0);
  if (map == MAP_FAILED) return false;
  unsigned char* base = static_cast<unsigned char*>(map);
  unsigned char* firstGuard = base + bodyPart;
  unsigned char* secondGuard = firstGuard + page + AlternateStackSize;
  if ((bodySize != 0 && mprotect(base, page, PROT_NONE) != 0) || mprotect(firstGuard, page, PROT_NONE) != 0 ||
      mprotect(secondGuard, page, PROT_NONE) != 0) {
    munmap(map, size);
    return false;
  }
  if (bodySize != 0) {
    BodyGuard = base;
    BodyGuardSize = page;
  }
  AlternateLow = firstGuard + page;
  ReserveLow = secondGuard + page;
  return true;
}

}  // namespace

void SetUpFaultStacks() {
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  if (!MapStacks(page, StackReserve)) MapStacks(page, 0);
}

void* TakeBodyStack(uintptr_t* guardSize) {
  void* guard = BodyGuard;
  *guardSize = BodyGuardSize;
  BodyGuard = nullptr;
  BodyGuardSize = 0;
  return guard;
}

TStackRange AlternateSignalStack() { return RangeOf(AlternateLow, AlternateStackSize); }
TStackRange ErrorPathReserve() { return RangeOf(ReserveLow, ReserveStackSize); }

}  // namespace platform::posix::faults
