/*
 * Times how long a typed digit takes to come back through a pty, for naturals and for a reference
 * echo program. KeyToEcho takes one sample, and MeasureKeyEcho alternates the two programs key by
 * key, so that a change in the machine's load falls on both. Each round starts fresh sessions and
 * gives one ratio of medians and one of 99th percentiles, which the two rows then summarise. A
 * failure in a round also discards the rounds already finished.
 */
#include <sys/stat.h>

#include <cstdio>

#include "figures.h"
#include "pty_session.h"
#include "stats.h"

namespace bench {
namespace {

constexpr const char* kErase = "\x7f";  // the pty's erase character: Backspace

// From writing one digit to the pty until its echo has been read.  The digit
// is then erased again (untimed), so the line never fills.
double KeyToEcho(PtySession& session, char digit) {
  TerminalScan& scan = session.Scan();
  // Cleared before the write, so that a digit read earlier cannot satisfy the wait below.
  scan.ResetCounts();
  const auto start = Clock::now();
  session.Send(std::string(1, digit));
  const auto seen = session.WaitFor([&] { return scan.Digits() >= 1; }, std::chrono::seconds(5));
  // A zero time point means the wait ran out; the caller tests for the negative result.
  if (seen == Clock::time_point{}) return -1;
  const double seconds = std::chrono::duration<double>(seen - start).count();
  session.Send(kErase);
  session.Settle(std::chrono::milliseconds(1));
  return seconds;
}

}  // namespace

std::vector<Row> MeasureKeyEcho(const Config& config) {
  const int rounds = config.quick ? 1 : 7;
  const int keys = config.quick ? 200 : 1000;
  const int warmup = 50;
  Row median, p99;
  median.figure = "key to echo, median";
  p99.figure = "key to echo, 99th percentile";
  median.target = "<= 1.10 x";
  p99.target = "<= 1.50 x";
  const std::string path = ProgramPath(config, "naturals");
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    median.detail = p99.detail = "not built";
    return {median, p99};
  }
  std::vector<double> medianRatios, p99Ratios, programAll, referenceAll;
  std::vector<double> programP99, referenceP99;
  std::string failure;
  for (int r = 0; r < rounds && failure.empty(); ++r) {
    PtySession program, reference;
    if (!program.Open() || !reference.Open() || !program.Spawn({path}, ChildEnvironment()) ||
        !reference.Spawn({BenchPath(config, "ref_echo")}, ChildEnvironment())) {
      failure = "cannot start";
      break;
    }
    if (program.WaitFor([&] { return program.Scan().TailEndsWith(kPrompt); }) == Clock::time_point{}) {
      failure = "no prompt within 10 s";
      break;
    }
    // The reference switches to raw mode as it starts; its first echo says so.
    reference.Settle(std::chrono::milliseconds(20));
    std::vector<double> a, b;
    for (int i = 0; i < warmup + keys; ++i) {
      // Cycles through 1 to 9: i = 8 gives 9 and i = 9 gives 1 again.
      const char digit = static_cast<char>('1' + i % 9);
      const double x = KeyToEcho(program, digit);
      const double y = KeyToEcho(reference, digit);
      if (x < 0 || y < 0) {
        failure = "no echo within 5 s";
        break;
      }
      if (i < warmup) continue;
      a.push_back(x);
      b.push_back(y);
    }
    // The break above leaves only the key loop; this one leaves the rounds before a partial set of
    // samples becomes a ratio.
    if (!failure.empty()) break;
    // Medians of 42 us and 40 us add 1.05 here. A quick run has a single round, so its median, min
    // and max coincide.
    medianRatios.push_back(Median(a) / Median(b));
    p99Ratios.push_back(Percentile(a, 99) / Percentile(b, 99));
    programAll.insert(programAll.end(), a.begin(), a.end());
    referenceAll.insert(referenceAll.end(), b.begin(), b.end());
    programP99.push_back(Percentile(a, 99));
    referenceP99.push_back(Percentile(b, 99));
  }
  if (!failure.empty()) {
    median.detail = p99.detail = failure;
    return {median, p99};
  }
  char detail[160];
  median.measured = p99.measured = true;
  median.median = Median(medianRatios);
  median.min = Min(medianRatios);
  median.max = Max(medianRatios);
  median.pass = median.median <= 1.10;
  // The absolute times pool the keys of all rounds, so their quotient need not equal the ratio in
  // the row.
  snprintf(detail, sizeof detail, "%.1f us vs %.1f us, %d keys x %d rounds", Median(programAll) * 1e6,
           Median(referenceAll) * 1e6, keys, rounds);
  median.detail = detail;
  p99.median = Median(p99Ratios);
  p99.min = Min(p99Ratios);
  p99.max = Max(p99Ratios);
  p99.pass = p99.median <= 1.50;
  snprintf(detail, sizeof detail, "%.1f us vs %.1f us", Median(programP99) * 1e6,
           Median(referenceP99) * 1e6);
  p99.detail = detail;
  return {median, p99};
}

}  // namespace bench
