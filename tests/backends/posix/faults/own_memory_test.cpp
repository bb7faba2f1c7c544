// Reading the own process's memory through a pipe, the way taken where the
// system cannot copy from a process: readable bytes arrive, an unreadable
// address gives false, and the pipe is empty again for the next read.
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "backends/posix/faults/own_memory.h"

using namespace platform::posix::faults;

namespace {

TEST(OwnMemory, ThroughThePipeReadableBytesArriveAndUnreadableOnesGiveFalse) {
  const long page = sysconf(_SC_PAGESIZE);
  char* map = static_cast<char*>(
      mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(map, MAP_FAILED);
  char* readable = map;
  char* guarded = map + page;
  char* unmapped = map + 2 * page;
  ASSERT_EQ(mprotect(guarded, page, PROT_NONE), 0);
  ASSERT_EQ(munmap(unmapped, page), 0);
  for (int i = 0; i < 16; ++i) readable[i] = static_cast<char>(0x41 + i);
  // The last 8 readable bytes before the guarded page.
  std::memcpy(guarded - 8, "ABCDEFGH", 8);

  uint8_t bytes[16] = {};
  EXPECT_TRUE(ReadOwnMemoryThroughPipe(readable, bytes, sizeof bytes));
  EXPECT_EQ(std::memcmp(bytes, readable, sizeof bytes), 0);

  errno = 1234;
  EXPECT_FALSE(ReadOwnMemoryThroughPipe(guarded, bytes, sizeof bytes));
  EXPECT_FALSE(ReadOwnMemoryThroughPipe(unmapped, bytes, sizeof bytes));
  // Half readable: what went into the pipe is taken out again.
  EXPECT_FALSE(ReadOwnMemoryThroughPipe(guarded - 8, bytes, sizeof bytes));

  uint8_t again[4] = {};
  EXPECT_TRUE(ReadOwnMemoryThroughPipe(readable + 4, again, sizeof again));
  EXPECT_EQ(std::memcmp(again, "EFGH", 4), 0);

  // The way the fault handler calls keeps errno for the interrupted code.
  errno = 1234;
  EXPECT_FALSE(ReadOwnMemory(guarded, bytes, sizeof bytes));
  EXPECT_TRUE(ReadOwnMemory(readable, bytes, 4));
  EXPECT_EQ(errno, 1234);
  munmap(map, 2 * page);
}

}  // namespace
