// What the kernel counts for a running process, read from /proc.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <vector>

namespace bench {

// Time the process has spent on a processor, user and system together,
// from the scheduler's count in /proc/PID/schedstat (nanoseconds; the utime
// and stime of /proc/PID/stat count in ticks of 10 ms, too coarse for a
// pass of a few milliseconds).  -1 when the process is gone.
double CpuSeconds(pid_t pid);

// Waits until every one of the processes is asleep and none has run for
// `quiet`: the work that a key started has been done, with nothing asked
// of the processes to find it out.  False if that does not happen before
// the deadline.
bool AwaitQuiet(const std::vector<pid_t>& pids, std::chrono::nanoseconds quiet,
                std::chrono::nanoseconds deadline);

}  // namespace bench
