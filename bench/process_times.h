// What the kernel counts for a running process, read from /proc.
#pragma once

#include <sys/types.h>

namespace bench {

// Time the process has spent on a processor, user and system together,
// from the scheduler's count in /proc/PID/schedstat (nanoseconds; the utime
// and stime of /proc/PID/stat count in ticks of 10 ms, too coarse for a
// pass of a few milliseconds).  -1 when the process is gone.
double CpuSeconds(pid_t pid);

}  // namespace bench
