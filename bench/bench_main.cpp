// bench_main: runs every benchmark figure and prints the table.
//
//   bench_main PROGRAM_DIR BENCH_DIR [--quick] [--markdown] [--only NAME[,NAME...]]
//
// NAME is one of the groups below; --markdown also prints the table in the
// form BENCHMARKS.md keeps.  The exit status is 0
// when everything was measured, whether or not each target is met, and 1
// when a figure could not be measured.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "figures.h"
#include "tmux_session.h"

namespace bench {

std::string ProgramPath(const Config& config, const std::string& name) {
  return config.programDir + "/" + name;
}

std::string BenchPath(const Config& config, const std::string& name) {
  return config.benchDir + "/" + name;
}

std::vector<std::string> ChildEnvironment() {
  return {"TERM=xterm-256color", "PATH=/usr/bin:/bin"};
}

std::string ToolPath(const std::string& name) {
  for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"}) {
    const std::string path = std::string(dir) + "/" + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

namespace {

// The machine's load while the figures were taken: ratios hold up under
// load, absolute times do not.
void PrintLoad(const char* when) {
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) == 3) {
    printf("load average %s: %.2f %.2f %.2f on %ld processors\n", when, load[0], load[1], load[2],
           sysconf(_SC_NPROCESSORS_ONLN));
  }
}

void Print(const std::vector<Row>& rows) {
  printf("\n%-34s %-24s %8s %8s %8s  %-4s  %s\n", "figure", "target", "median", "min", "max",
         "", "detail");
  for (const Row& r : rows) {
    if (!r.measured) {
      printf("%-34s %-24s %8s %8s %8s  %-4s  %s\n", r.figure.c_str(), r.target.c_str(), "-", "-",
             "-", "n/a", r.detail.c_str());
      continue;
    }
    // Counts are shown whole; other plain figures to three digits.
    const bool whole = !r.ratio && r.median >= 1000 && r.median == static_cast<long long>(r.median);
    const char* format = r.ratio ? "%-34s %-24s %7.2fx %7.2fx %7.2fx  %-4s  %s\n"
                         : whole ? "%-34s %-24s %8.0f %8.0f %8.0f  %-4s  %s\n"
                                 : "%-34s %-24s %8.3g %8.3g %8.3g  %-4s  %s\n";
    printf(format, r.figure.c_str(), r.target.c_str(), r.median, r.min, r.max,
           r.target.empty() ? "" : r.pass ? "ok" : "MISS", r.detail.c_str());
  }
}

// The same rows as a table for BENCHMARKS.md; a figure that misses its
// target is in bold.
void PrintMarkdown(const std::vector<Row>& rows) {
  printf("\n| Figure | Target | Median | Min | Max | Absolute |\n|---|---|---|---|---|---|\n");
  for (const Row& r : rows) {
    if (!r.measured) {
      printf("| %s | %s | - | | | %s |\n", r.figure.c_str(), r.target.c_str(), r.detail.c_str());
      continue;
    }
    const char* bold = !r.target.empty() && !r.pass ? "**" : "";
    if (r.ratio) {
      printf("| %s | %s | %s%.2f x%s | %.2f x | %.2f x | %s |\n", r.figure.c_str(),
             r.target.c_str(), bold, r.median, bold, r.min, r.max, r.detail.c_str());
    } else if (r.min == r.max) {
      printf("| %s | %s | %s%.3g%s | | | %s |\n", r.figure.c_str(), r.target.c_str(), bold,
             r.median, bold, r.detail.c_str());
    } else {
      printf("| %s | %s | %s%.3g%s | %.3g | %.3g | %s |\n", r.figure.c_str(), r.target.c_str(),
             bold, r.median, bold, r.min, r.max, r.detail.c_str());
    }
  }
}

// An interrupted run leaves no tmux server behind; the pty sessions' own
// children end with their terminals.
void OnInterrupt(int signal) {
  KillTmuxServers();
  ::signal(signal, SIG_DFL);
  raise(signal);
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  using namespace bench;
  if (argc < 3) {
    fprintf(stderr, "usage: %s PROGRAM_DIR BENCH_DIR [--quick] [--markdown] [--only NAME[,NAME...]]\n", argv[0]);
    return 2;
  }
  Config config;
  config.programDir = argv[1];
  config.benchDir = argv[2];
  std::string only;
  bool markdown = false;
  for (int i = 3; i < argc; ++i) {
    if (strcmp(argv[i], "--quick") == 0) config.quick = true;
    else if (strcmp(argv[i], "--markdown") == 0) markdown = true;
    else if (strcmp(argv[i], "--only") == 0 && i + 1 < argc) only = argv[++i];
  }
  for (int s : {SIGINT, SIGTERM, SIGHUP}) signal(s, OnInterrupt);
  static const char* const kGroups[] = {"startup", "output", "keys", "syscalls",
                                         "tmux", "redirected", "instructions", "idle", "heap"};
  std::vector<std::string> listed;
  for (size_t from = 0; !only.empty() && from <= only.size();) {
    const size_t comma = std::min(only.find(',', from), only.size());
    listed.push_back(only.substr(from, comma - from));
    from = comma + 1;
  }
  auto wanted = [&](const char* name) {
    return listed.empty() || std::find(listed.begin(), listed.end(), name) != listed.end();
  };
  for (const std::string& name : listed) {
    if (std::find(std::begin(kGroups), std::end(kGroups), name) == std::end(kGroups)) {
      fprintf(stderr, "bench: no group %s; the groups:", name.c_str());
      for (const char* g : kGroups) fprintf(stderr, " %s", g);
      fprintf(stderr, "\n");
      return 2;
    }
  }
  std::vector<Row> rows;
  auto add = [&](const char* name, std::vector<Row> more) {
    fprintf(stderr, "bench: %s done\n", name);
    rows.insert(rows.end(), more.begin(), more.end());
  };
  PrintLoad("before");
  double referenceRss = 0;
  if (wanted("startup") || wanted("output")) {
    auto startup = MeasureStartup(config, &referenceRss);
    if (wanted("startup")) add("start-up", startup);
  }
  if (wanted("output")) add("output", MeasureOutput(config, referenceRss));
  if (wanted("keys")) add("key to echo", MeasureKeyEcho(config));
  if (wanted("syscalls")) add("system calls per key", MeasureKeySyscalls(config));
  if (wanted("tmux")) add("tmux", MeasureTmux(config));
  if (wanted("redirected")) add("redirected", MeasureRedirected(config));
  if (wanted("instructions")) add("instructions", MeasureInstructions(config));
  if (wanted("idle")) add("idle", MeasureIdle(config));
  if (wanted("heap")) add("heap", MeasureHeap(config));
  PrintLoad("after");
  Print(rows);
  if (markdown) PrintMarkdown(rows);
  bool all = true;
  for (const Row& r : rows) all = all && r.measured;
  return all ? 0 : 1;
}
