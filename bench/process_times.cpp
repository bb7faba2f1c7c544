#include "process_times.h"

#include <cstdio>
#include <string>

namespace bench {

double CpuSeconds(pid_t pid) {
  FILE* f = fopen(("/proc/" + std::to_string(pid) + "/schedstat").c_str(), "r");
  if (f == nullptr) return -1;
  long long ns = -1;
  if (fscanf(f, "%lld", &ns) != 1) ns = -1;
  fclose(f);
  return ns < 0 ? -1 : static_cast<double>(ns) / 1e9;
}

}  // namespace bench
