/*
 * Reads processor time and sleep state from /proc and polls them to tell when a group of processes
 * has gone idle. On each poll AwaitQuiet compares a process's time with the previous reading and
 * checks that it sleeps; a change in either restarts the quiet period.
 */
#include "process_times.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace bench {

double CpuSeconds(pid_t pid) {
  FILE* f = fopen(("/proc/" + std::to_string(pid) + "/schedstat").c_str(), "r");
  if (f == nullptr) return -1;
  long long ns = -1;
  if (fscanf(f, "%lld", &ns) != 1) ns = -1;
  fclose(f);
  return ns < 0 ? -1 : static_cast<double>(ns) / 1e9;
}

namespace {

// Asleep in the kernel (S or D), as /proc/PID/stat shows it after the name.
bool Asleep(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return false;
  // The name may itself hold blanks or parentheses, so the last one counts: in "12 (a) b) S 1" the
  // state is two characters after it.
  const size_t paren = text.rfind(')');
  if (paren == std::string::npos || paren + 2 >= text.size()) return false;
  return text[paren + 2] == 'S' || text[paren + 2] == 'D';
}

}  // namespace

bool AwaitQuiet(const std::vector<pid_t>& pids, std::chrono::nanoseconds quiet,
                std::chrono::nanoseconds deadline) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + deadline;
  // CpuSeconds never returns -2, so the first poll always counts as activity.
  std::vector<double> last(pids.size(), -2);
  auto since = Clock::now();
  while (Clock::now() < end) {
    bool still = true;
    for (size_t i = 0; i < pids.size(); ++i) {
      const double cpu = CpuSeconds(pids[i]);
      if (cpu < 0) return false;
      if (cpu != last[i] || !Asleep(pids[i])) still = false;
      last[i] = cpu;
    }
    if (!still) since = Clock::now();
    else if (Clock::now() - since >= quiet) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

}  // namespace bench
