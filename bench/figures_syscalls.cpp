#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "figures.h"
#include "pty_session.h"

namespace bench {
namespace {

constexpr const char* kErase = "\x7f";  // the pty's erase character: Backspace

using Counts = std::map<std::string, double>;  // calls by system call name

// The summary table that strace -c writes: "% time, seconds, usecs/call,
// calls, errors (may be empty), syscall" under a rule of dashes.
Counts ReadSummary(const std::string& file) {
  Counts counts;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.size() < 5 || w[0][0] < '0' || w[0][0] > '9' || w.back() == "total") continue;
    counts[w.back()] += std::atof(w[3].c_str());
  }
  return counts;
}

// The child that strace started, the one it traces.
pid_t Tracee(pid_t strace) {
  std::ifstream children("/proc/" + std::to_string(strace) + "/task/" + std::to_string(strace) +
                         "/children");
  pid_t pid = -1;
  if (!(children >> pid)) return -1;
  return pid;
}

// The system calls of one run under strace -f -c: started, `keys` keys
// typed at its first prompt (a digit, its echo, then Backspace and its
// erase, so the line never fills), then killed.  Every wait is on what the
// program shows, so that the count does not depend on timing.
bool CountRun(const std::string& strace, const std::vector<std::string>& argv, bool prompts,
              int keys, const std::string& file, Counts* counts) {
  PtySession session;
  TerminalScan& scan = session.Scan();
  std::vector<std::string> args = {strace, "-f", "-c", "-o", file};
  args.insert(args.end(), argv.begin(), argv.end());
  if (!session.Open() || !session.Spawn(args, ChildEnvironment())) return false;
  if (prompts) {
    if (session.WaitFor([&] { return scan.TailEndsWith(kPrompt); }) == Clock::time_point{})
      return false;
  }
  session.Settle(std::chrono::milliseconds(200));  // start-up done, the program waits for a key
  for (int i = 0; i < keys; ++i) {
    scan.ResetCounts();
    session.Send(std::string(1, static_cast<char>('1' + i % 9)));
    if (session.WaitFor([&] { return scan.Digits() >= 1; }, std::chrono::seconds(5)) ==
        Clock::time_point{})
      return false;
    const uint64_t before = scan.Bytes();
    session.Send(kErase);
    if (session.WaitFor([&] { return scan.Bytes() > before; }, std::chrono::seconds(5)) ==
        Clock::time_point{})
      return false;
    session.Settle(std::chrono::milliseconds(5));
  }
  session.Settle(std::chrono::milliseconds(50));
  const pid_t tracee = Tracee(session.Pid());
  if (tracee <= 0) return false;
  kill(tracee, SIGKILL);  // strace writes its summary once the tracee has gone
  if (!session.AwaitExit(std::chrono::seconds(10))) return false;
  *counts = ReadSummary(file);
  unlink(file.c_str());
  return !counts->empty();
}

// Calls per key: the difference between a run with keys typed and one with
// none (start-up and the kill cancel out), over the keys typed.
bool PerKey(const std::string& strace, const std::vector<std::string>& argv, bool prompts,
            int keys, Counts* perKey, double* total) {
  char dir[] = "/tmp/bench-strace-XXXXXX";
  if (mkdtemp(dir) == nullptr) return false;
  Counts none, typed;
  const bool ok = CountRun(strace, argv, prompts, 0, std::string(dir) + "/none", &none) &&
                  CountRun(strace, argv, prompts, keys, std::string(dir) + "/typed", &typed);
  rmdir(dir);
  if (!ok) return false;
  *total = 0;
  for (const auto& [name, calls] : typed) {
    const double n = (calls - none[name]) / (2.0 * keys);
    if (n > 0.005) (*perKey)[name] = n;
    *total += calls - none[name];
  }
  *total /= 2.0 * keys;
  return true;
}

std::string Breakdown(const Counts& perKey) {
  std::string text;
  char item[64];
  for (const auto& [name, n] : perKey) {
    snprintf(item, sizeof item, "%s%s %.2f", text.empty() ? "" : ", ", name.c_str(), n);
    text += item;
  }
  return text;
}

}  // namespace

std::vector<Row> MeasureKeySyscalls(const Config& config) {
  const int keys = config.quick ? 50 : 200;
  Row row;
  row.figure = "system calls per echoed key";
  row.target = "<= 3";
  row.ratio = false;
  const std::string strace = ToolPath("strace");
  if (strace.empty()) {
    row.detail = "skipped: strace is not installed";
    return {row};
  }
  Counts program, reference;
  double programTotal = 0, referenceTotal = 0;
  if (!PerKey(strace, {ProgramPath(config, "naturals")}, true, keys, &program, &programTotal) ||
      !PerKey(strace, {BenchPath(config, "ref_echo")}, false, keys, &reference, &referenceTotal)) {
    row.detail = "strace did not finish a run";
    return {row};
  }
  row.measured = true;
  row.median = row.min = row.max = programTotal;
  row.pass = programTotal <= 3.005;
  char detail[100];
  snprintf(detail, sizeof detail, "; raw echo program %.2f (", referenceTotal);
  row.detail = Breakdown(program) + detail + Breakdown(reference) + "), " +
               std::to_string(2 * keys) + " keys";
  return {row};
}

}  // namespace bench
