/*
 * Runs the same long dialogue in naturals, a one-write reference and a C stdio reference, each in
 * its own pty, and compares time, processor time, bytes sent and peak memory. RunPass drives one
 * pass and returns a Pass; MeasureOutput interleaves the passes of the three sessions and hands
 * each round to a Series. The Series keeps pooled samples for the absolute figures and one median
 * per round for the ratios. Sessions last one round and must be at their prompt before a pass
 * starts, which is also where a successful pass leaves them.
 */
#include <sys/stat.h>

#include <cstdio>

#include "figures.h"
#include "process_times.h"
#include "pty_session.h"
#include "stats.h"

namespace bench {
namespace {

struct Pass {
  // Negative means the pass failed. RunPass fills it in last, so every early return reads as a
  // failure.
  double seconds = -1;    // from Enter to the last digit read
  double cpuSeconds = 0;  // of the program, from Enter to the next prompt
  double bytes = 0;
  // Stays true for a pass whose digits were not checked.
  bool digitsRight = true;
};

// One pass of the dialogue: N typed (untimed, with its echo), then from
// Enter to the last digit of N read from the pty, then the key at the pause
// and the next prompt.  The processor time covers the whole pass, the line
// end and the pause included, so that work left after the last digit counts.
Pass RunPass(PtySession& session, const std::string& expected, bool check) {
  Pass pass;
  TerminalScan& scan = session.Scan();
  const std::string number = std::to_string(kN);
  session.Send(number);
  // The echoed number has to be read before the counts are reset, or its own five digits would
  // count towards the goal and end the timing early.
  if (session.WaitFor([&] { return scan.TailEndsWith(kPrompt + number); }) == Clock::time_point{})
    return pass;
  scan.ResetCounts();
  scan.SetDigitGoal(expected.size());
  scan.CollectDigits(check);
  // Read before the clock starts, so that the cost of reading it is not part of the time to the
  // last digit.
  const double cpuBefore = CpuSeconds(session.Pid());
  const auto start = Clock::now();
  session.Send("\r");
  const auto done = session.WaitFor([&] { return scan.Digits() >= expected.size(); });
  if (done == Clock::time_point{}) return pass;
  const double seconds = std::chrono::duration<double>(done - start).count();
  pass.bytes = static_cast<double>(scan.BytesAtDigitGoal());
  // Only the expected length is compared; digits read after it do not make the check fail.
  if (check) pass.digitsRight = scan.CollectedDigits().compare(0, expected.size(), expected) == 0;
  scan.CollectDigits(false);
  session.Send(" ");
  if (session.WaitFor([&] { return scan.TailEndsWith(kPrompt); }) == Clock::time_point{})
    return pass;
  // The program is waiting at its next prompt here, still alive, so the difference covers this
  // pass alone and not start-up or earlier passes.
  pass.cpuSeconds = CpuSeconds(session.Pid()) - cpuBefore;
  pass.seconds = seconds;
  return pass;
}

// The passes of one program over all rounds, and its median per round.
struct Series {
  std::vector<double> seconds, cpuSeconds;
  double user = 0, system = 0;  // over the sessions' whole lives, from wait4
  std::vector<double> roundSeconds, roundCpu;  // medians of each round
  // Takes the samples of one round. The round's median is what enters the ratios, so one slow pass
  // among five hardly moves the result.
  void Round(const std::vector<double>& s, const std::vector<double>& c) {
    seconds.insert(seconds.end(), s.begin(), s.end());
    cpuSeconds.insert(cpuSeconds.end(), c.begin(), c.end());
    roundSeconds.push_back(Median(s));
    roundCpu.push_back(Median(c));
  }
  // Call it once the session's child has been reaped, because wait4 supplies these times only
  // then.
  void Ended(const PtySession& session) {
    user += session.UserSeconds();
    system += session.SystemSeconds();
  }
  // The system's share of the processor time, which the kernel's ticks
  // split into user and system over the sessions' lives.
  double SystemShare() const { return user + system > 0 ? system / (user + system) : 0; }
};

// Pairs the values by index, round i against round i, and ignores the tail of the longer list.
std::vector<double> Ratios(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> r;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) r.push_back(a[i] / b[i]);
  return r;
}

// An empty list leaves the row unmeasured, which the table prints as n/a whatever the other fields
// hold. The target repeats the number in the row's target text, so change both together.
void SetRatio(Row& row, const std::vector<double>& ratios, double target) {
  row.measured = !ratios.empty();
  row.median = Median(ratios);
  row.min = Min(ratios);
  row.max = Max(ratios);
  row.pass = row.median <= target;
}

}  // namespace

std::string Naturals(int n) {
  std::string text;
  // Naturals(12) is "123456789101112", 15 digits. For 32767 the length is 9 + 180 + 2700 + 36000 +
  // 22768 * 5 = 152729. An n below 1 gives an empty string.
  for (int i = 1; i <= n; ++i) text += std::to_string(i);
  return text;
}

std::vector<Row> MeasureOutput(const Config& config, double referenceRssKiB) {
  const int rounds = config.quick ? 2 : 9;
  const int passes = config.quick ? 2 : 5;
  Row burst, stdio, cpu, bytes, memory;
  burst.figure = "output naturals 32767, one write";
  burst.target = "<= 1.50 x";
  stdio.figure = "output naturals 32767, C stdio";
  stdio.target = "<= 1.00 x";
  cpu.figure = "CPU per pass, C stdio";
  cpu.target = "<= 0.80 x";
  bytes.figure = "bytes sent / characters shown";
  bytes.target = "<= 1.03 x";
  memory.figure = "peak memory (max RSS)";
  memory.target = "<= 1.00 x";
  std::vector<Row*> all = {&burst, &stdio, &cpu, &bytes, &memory};
  // Gives every row the same reason and returns them unmeasured. The rows are copied after the
  // reason is set, and the results of finished rounds are dropped.
  auto fail = [&](const std::string& why) {
    for (Row* r : all) r->detail = why;
    return std::vector<Row>{burst, stdio, cpu, bytes, memory};
  };
  const std::string path = ProgramPath(config, "naturals");
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return fail("not built");
  const std::string expected = Naturals(kN);
  Series program, oneWrite, cStdio;
  std::vector<double> byteRatios, rss;
  for (int r = 0; r < rounds; ++r) {
    // New processes each round, so that the peak memory read at its end belongs to one warm-up and
    // a fixed number of passes.
    PtySession a, b, c;
    if (!a.Open() || !b.Open() || !c.Open() || !a.Spawn({path}, ChildEnvironment()) ||
        !b.Spawn({BenchPath(config, "ref_burst"), std::to_string(kN)}, ChildEnvironment()) ||
        !c.Spawn({BenchPath(config, "ref_stdio")}, ChildEnvironment()))
      return fail("cannot start");
    for (PtySession* s : {&a, &b, &c}) {
      if (s->WaitFor([&] { return s->Scan().TailEndsWith(kPrompt); }) == Clock::time_point{})
        return fail("no prompt within 10 s");
      RunPass(*s, expected, false);  // warm-up
    }
    std::vector<double> as, ac, bs, bc, cs, cc;
    for (int i = 0; i < passes; ++i) {
      // The three passes run back to back so that load on the machine affects them alike. The
      // digits are checked in the first pass of a round only, and not for the one-write reference.
      Pass p = RunPass(a, expected, i == 0);
      Pass q = RunPass(b, expected, false);
      Pass s = RunPass(c, expected, i == 0);
      if (p.seconds < 0 || q.seconds < 0 || s.seconds < 0)
        return fail("the numbers did not arrive within 10 s");
      if (!p.digitsRight) return fail("the digits shown are not 1 to 32767");
      if (!s.digitsRight) return fail("the C stdio reference did not show 1 to 32767");
      as.push_back(p.seconds), ac.push_back(p.cpuSeconds);
      bs.push_back(q.seconds), bc.push_back(q.cpuSeconds);
      cs.push_back(s.seconds), cc.push_back(s.cpuSeconds);
      // One value per pass, not per round: a full run gives 9 * 5 = 45 of them.
      byteRatios.push_back(p.bytes / static_cast<double>(expected.size()));
    }
    program.Round(as, ac);
    oneWrite.Round(bs, bc);
    cStdio.Round(cs, cc);
    // The sessions are ended first because the totals and the peak memory below are those of a
    // finished child.
    for (PtySession* s : {&a, &b, &c}) s->Kill();
    program.Ended(a);
    oneWrite.Ended(b);
    cStdio.Ended(c);
    rss.push_back(a.PeakRssKiB());
  }
  char detail[200];
  SetRatio(burst, Ratios(program.roundSeconds, oneWrite.roundSeconds), 1.50);
  snprintf(detail, sizeof detail, "%.2f ms vs %.2f ms", Median(program.seconds) * 1e3,
           Median(oneWrite.seconds) * 1e3);
  burst.detail = detail;

  SetRatio(stdio, Ratios(program.roundSeconds, cStdio.roundSeconds), 1.00);
  snprintf(detail, sizeof detail, "%.2f ms vs %.2f ms, Enter to the last digit read",
           Median(program.seconds) * 1e3, Median(cStdio.seconds) * 1e3);
  stdio.detail = detail;

  SetRatio(cpu, Ratios(program.roundCpu, cStdio.roundCpu), 0.80);
  snprintf(detail, sizeof detail, "%.2f ms vs %.2f ms, about %.0f %% vs %.0f %% in the kernel; one write %.2f ms",
           Median(program.cpuSeconds) * 1e3, Median(cStdio.cpuSeconds) * 1e3,
           program.SystemShare() * 100, cStdio.SystemShare() * 100,
           Median(oneWrite.cpuSeconds) * 1e3);
  cpu.detail = detail;

  // For 152729 digits, a ratio of 1.03 leaves room for 4581 bytes that are not digits.
  SetRatio(bytes, byteRatios, 1.03);
  // The byte count is worked back from the median ratio.
  snprintf(detail, sizeof detail, "%.0f bytes for %zu digits",
           bytes.median * static_cast<double>(expected.size()), expected.size());
  bytes.detail = detail;

  // The quotients are used only if the caller measured a reference above zero. Otherwise the empty
  // list leaves the row unmeasured, and the program's exit status becomes 1.
  for (double& v : rss) v /= referenceRssKiB;
  SetRatio(memory, referenceRssKiB > 0 ? rss : std::vector<double>{}, 1.00);
  // The extra pass is the warm-up, so a full run reports 6 passes and a quick one 3.
  snprintf(detail, sizeof detail, "naturals after %d passes: %.0f KiB vs static C prompt %.0f KiB",
           passes + 1, memory.median * referenceRssKiB, referenceRssKiB);
  memory.detail = detail;
  return {burst, stdio, cpu, bytes, memory};
}

}  // namespace bench
