#include <sys/stat.h>

#include <cstdio>

#include "figures.h"
#include "pty_session.h"
#include "stats.h"

namespace bench {
namespace {

constexpr int kN = 32767;
constexpr const char* kPrompt = "Enter N =  ";

std::string Naturals(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += std::to_string(i);
  return text;
}

// Time the program has spent on a processor, from the scheduler's count.
double CpuSeconds(pid_t pid) {
  FILE* f = fopen(("/proc/" + std::to_string(pid) + "/schedstat").c_str(), "r");
  long long ns = 0;
  if (f != nullptr) {
    if (fscanf(f, "%lld", &ns) != 1) ns = 0;
    fclose(f);
  }
  return static_cast<double>(ns) / 1e9;
}

struct Pass {
  double seconds = -1;
  double cpuSeconds = 0;  // of the program while it printed
  double bytes = 0;
  bool digitsRight = true;
};

// One pass of the dialogue: N typed (untimed, with its echo), then from
// Enter to the last digit of N read from the pty, then the key at the pause
// and the next prompt.
Pass RunPass(PtySession& session, const std::string& expected, bool check) {
  Pass pass;
  TerminalScan& scan = session.Scan();
  const std::string number = std::to_string(kN);
  session.Send(number);
  if (session.WaitFor([&] { return scan.TailEndsWith(kPrompt + number); }) == Clock::time_point{})
    return pass;
  scan.ResetCounts();
  scan.SetDigitGoal(expected.size());
  scan.CollectDigits(check);
  const double cpuBefore = CpuSeconds(session.Pid());
  const auto start = Clock::now();
  session.Send("\r");
  const auto done = session.WaitFor([&] { return scan.Digits() >= expected.size(); });
  if (done == Clock::time_point{}) return pass;
  pass.seconds = std::chrono::duration<double>(done - start).count();
  pass.cpuSeconds = CpuSeconds(session.Pid()) - cpuBefore;
  pass.bytes = static_cast<double>(scan.BytesAtDigitGoal());
  if (check) pass.digitsRight = scan.CollectedDigits().compare(0, expected.size(), expected) == 0;
  scan.CollectDigits(false);
  session.Send(" ");
  if (session.WaitFor([&] { return scan.TailEndsWith(kPrompt); }) == Clock::time_point{})
    pass.seconds = -1;
  return pass;
}

}  // namespace

std::vector<Row> MeasureOutput(const Config& config, double referenceRssKiB) {
  const int rounds = config.quick ? 2 : 5;
  const int passes = config.quick ? 2 : 5;
  Row time, bytes, memory;
  time.figure = "output naturals 32767";
  time.target = "<= 1.50 x";
  bytes.figure = "bytes sent / characters shown";
  bytes.target = "<= 1.10 x";
  memory.figure = "peak memory (max RSS)";
  memory.target = "<= 1.30 x";
  const std::string path = ProgramPath(config, "naturals");
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    time.detail = bytes.detail = memory.detail = "not built";
    return {time, bytes, memory};
  }
  const std::string expected = Naturals(kN);
  std::vector<double> ratios, programAll, referenceAll, byteRatios, rss, programCpu, referenceCpu;
  std::string failure;
  for (int r = 0; r < rounds && failure.empty(); ++r) {
    PtySession program, reference;
    if (!program.Open() || !reference.Open() || !program.Spawn({path}, ChildEnvironment()) ||
        !reference.Spawn({BenchPath(config, "ref_burst"), std::to_string(kN)}, ChildEnvironment())) {
      failure = "cannot start";
      break;
    }
    if (program.WaitFor([&] { return program.Scan().TailEndsWith(kPrompt); }) == Clock::time_point{} ||
        reference.WaitFor([&] { return reference.Scan().TailEndsWith(kPrompt); }) == Clock::time_point{}) {
      failure = "no prompt within 10 s";
      break;
    }
    RunPass(program, expected, false);  // warm-up
    RunPass(reference, expected, false);
    std::vector<double> a, b;
    for (int i = 0; i < passes; ++i) {
      Pass p = RunPass(program, expected, i == 0);
      Pass q = RunPass(reference, expected, i == 0);
      if (p.seconds < 0 || q.seconds < 0) {
        failure = "the numbers did not arrive within 10 s";
        break;
      }
      if (!p.digitsRight) {
        failure = "the digits shown are not 1 to 32767";
        break;
      }
      a.push_back(p.seconds);
      b.push_back(q.seconds);
      programCpu.push_back(p.cpuSeconds);
      referenceCpu.push_back(q.cpuSeconds);
      byteRatios.push_back(p.bytes / static_cast<double>(expected.size()));
    }
    if (!failure.empty()) break;
    ratios.push_back(Median(a) / Median(b));
    programAll.insert(programAll.end(), a.begin(), a.end());
    referenceAll.insert(referenceAll.end(), b.begin(), b.end());
    program.Kill();
    rss.push_back(program.PeakRssKiB());
  }
  if (!failure.empty()) {
    time.detail = bytes.detail = memory.detail = failure;
    return {time, bytes, memory};
  }
  char detail[160];
  time.measured = true;
  time.median = Median(ratios);
  time.min = Min(ratios);
  time.max = Max(ratios);
  time.pass = time.median <= 1.50;
  snprintf(detail, sizeof detail, "%.2f ms vs %.2f ms; processor time %.2f ms vs %.2f ms",
           Median(programAll) * 1e3, Median(referenceAll) * 1e3, Median(programCpu) * 1e3,
           Median(referenceCpu) * 1e3);
  time.detail = detail;

  bytes.measured = true;
  bytes.median = Median(byteRatios);
  bytes.min = Min(byteRatios);
  bytes.max = Max(byteRatios);
  bytes.pass = bytes.median <= 1.10;
  snprintf(detail, sizeof detail, "%.0f bytes for %zu digits", bytes.median * static_cast<double>(expected.size()),
           expected.size());
  bytes.detail = detail;

  memory.measured = referenceRssKiB > 0;
  for (double& v : rss) v /= referenceRssKiB;
  memory.median = Median(rss);
  memory.min = Min(rss);
  memory.max = Max(rss);
  memory.pass = memory.median <= 1.30;
  snprintf(detail, sizeof detail, "naturals after %d passes: %.0f KiB vs C prompt %.0f KiB",
           passes + 1, memory.median * referenceRssKiB, referenceRssKiB);
  memory.detail = detail;
  return {time, bytes, memory};
}

}  // namespace bench
