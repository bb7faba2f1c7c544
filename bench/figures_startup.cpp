/*
 * Times four interactive programs from spawn to prompt against a reference program that is handed
 * the same prompt text. TimeToPrompt gives each run its own PtySession and returns one Run;
 * MeasureStartup pairs program and reference runs, takes medians per round and turns the rounds'
 * ratios into one Row per program. A program that is missing or fails gets an unmeasured Row and
 * the loop goes on to the next. The reference's memory samples are pooled across the programs and
 * handed back through the pointer.
 */
#include <sys/stat.h>

#include <cstdio>

#include "figures.h"
#include "process_times.h"
#include "pty_session.h"
#include "stats.h"

namespace bench {
namespace {

struct Prompting {
  const char* program;
  const char* prompt;
};
constexpr Prompting kPrograms[] = {
    {"perimeter", "Enter width =  "},
    {"weight", "Enter volume =  "},
    {"division", "Enter first number =  "},
    {"naturals", "Enter N =  "},
};

struct Run {
  // Stays -1 unless the prompt was seen, so callers test for a negative value to detect a failed
  // run.
  double seconds = -1;
  double cpuSeconds = 0;  // on a processor, user and system, up to the prompt
  double maxRssKiB = 0;
};

// From the spawn to the moment the whole prompt has been read from the pty.
Run TimeToPrompt(const std::vector<std::string>& argv, const std::string& prompt) {
  PtySession session;
  Run run;
  if (!session.Open()) return run;
  // The clock starts after Open, so setting up the pty is not counted.
  const auto start = Clock::now();
  if (!session.Spawn(argv, ChildEnvironment())) return run;
  const auto seen = session.WaitFor([&] { return session.Scan().TailEndsWith(prompt); });
  // Must come before Kill, which reaps the child and resets the pid, leaving nothing to look up.
  run.cpuSeconds = CpuSeconds(session.Pid());
  session.Kill();
  if (seen != Clock::time_point{}) run.seconds = std::chrono::duration<double>(seen - start).count();
  // Kill is what fills in the peak, so this has to follow it.
  run.maxRssKiB = session.PeakRssKiB();
  return run;
}

}  // namespace

std::vector<Row> MeasureStartup(const Config& config, double* referenceRssKiB) {
  const int rounds = config.quick ? 3 : 15;
  const int perRound = config.quick ? 10 : 60;
  const int warmup = 10;
  std::vector<Row> rows;
  std::vector<double> referenceRss;
  const std::string reference = BenchPath(config, "ref_prompt");
  for (const auto& p : kPrograms) {
    Row row;
    row.figure = std::string("start-up ") + p.program;
    row.target = "<= 1.05 x";
    const std::string path = ProgramPath(config, p.program);
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
      row.detail = "not built";
      rows.push_back(row);
      continue;
    }
    // These results are dropped; they let both executables settle into the caches before anything
    // is counted.
    for (int i = 0; i < warmup; ++i) {
      TimeToPrompt({path}, p.prompt);
      TimeToPrompt({reference, p.prompt, "--ask"}, p.prompt);
    }
    std::vector<double> ratios, cpuRatios, programAll, referenceAll, programCpu, referenceCpu,
        programRss;
    bool failed = false;
    for (int r = 0; r < rounds && !failed; ++r) {
      std::vector<double> program, ref, programCpuRound, refCpuRound;
      for (int i = 0; i < perRound; ++i) {
        // Program and reference runs alternate, so a slow drift of the machine falls on both sides
        // of the ratio.
        Run a = TimeToPrompt({path}, p.prompt);
        Run b = TimeToPrompt({reference, p.prompt, "--ask"}, p.prompt);
        if (a.seconds < 0 || b.seconds < 0) {
          failed = true;
          break;
        }
        program.push_back(a.seconds);
        ref.push_back(b.seconds);
        programCpuRound.push_back(a.cpuSeconds);
        refCpuRound.push_back(b.cpuSeconds);
        programRss.push_back(a.maxRssKiB);
        referenceRss.push_back(b.maxRssKiB);
      }
      if (failed) break;
      // One ratio per round: medians of 208 us and 200 us give 1.04. The row reports the median of
      // these, so one disturbed round has little effect.
      ratios.push_back(Median(program) / Median(ref));
      cpuRatios.push_back(Median(programCpuRound) / Median(refCpuRound));
      programCpu.insert(programCpu.end(), programCpuRound.begin(), programCpuRound.end());
      referenceCpu.insert(referenceCpu.end(), refCpuRound.begin(), refCpuRound.end());
      programAll.insert(programAll.end(), program.begin(), program.end());
      referenceAll.insert(referenceAll.end(), ref.begin(), ref.end());
    }
    if (failed) {
      row.detail = "no prompt within 10 s";
      rows.push_back(row);
      continue;
    }
    row.measured = true;
    row.median = Median(ratios);
    row.min = Min(ratios);
    row.max = Max(ratios);
    // Only elapsed time decides the pass; the processor-time ratio appears in the detail text
    // alone.
    row.pass = row.median <= 1.05;
    char detail[240];
    snprintf(detail, sizeof detail,
             "%.0f us vs %.0f us (static C, same queries); on a processor %.0f us vs %.0f us "
             "(%.2f x); max RSS at the prompt %.0f KiB",
             Median(programAll) * 1e6, Median(referenceAll) * 1e6, Median(programCpu) * 1e6,
             Median(referenceCpu) * 1e6, Median(cpuRatios), Median(programRss));
    row.detail = detail;
    rows.push_back(row);
  }
  *referenceRssKiB = Median(referenceRss);
  return rows;
}

}  // namespace bench
