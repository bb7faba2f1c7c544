// One mapping holds both stacks: guard, alternate signal stack, guard,
// reserve.
#include "backends/posix/faults/fault_stacks.h"

#include <sys/mman.h>
#include <unistd.h>

namespace platform::posix::faults {

namespace {

constexpr uintptr_t AlternateStackSize = 64 * 1024;
constexpr uintptr_t ReserveStackSize = 128 * 1024;

alignas(16) unsigned char StaticAlternate[AlternateStackSize];
alignas(16) unsigned char StaticReserve[ReserveStackSize];
unsigned char* AlternateLow = StaticAlternate;
unsigned char* ReserveLow = StaticReserve;

TStackRange RangeOf(unsigned char* low, uintptr_t size) {
  const uintptr_t start = reinterpret_cast<uintptr_t>(low);
  return {start, start + size};
}

}  // namespace

void SetUpFaultStacks() {
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t size = page + AlternateStackSize + page + ReserveStackSize;
  void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) return;
  unsigned char* base = static_cast<unsigned char*>(map);
  unsigned char* secondGuard = base + page + AlternateStackSize;
  if (mprotect(base, page, PROT_NONE) != 0 || mprotect(secondGuard, page, PROT_NONE) != 0) {
    munmap(map, size);
    return;
  }
  AlternateLow = base + page;
  ReserveLow = secondGuard + page;
}

TStackRange AlternateSignalStack() { return RangeOf(AlternateLow, AlternateStackSize); }
TStackRange ErrorPathReserve() { return RangeOf(ReserveLow, ReserveStackSize); }

}  // namespace platform::posix::faults
