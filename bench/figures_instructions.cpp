#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "figures.h"
#include "pty_session.h"

namespace bench {
namespace {

// The instructions callgrind counted for one run of the program under it,
// in the pty, with a single pass of n and its pause; -1 if it failed.  The
// program is ended with SIGTERM at its next prompt, which callgrind
// survives long enough to write its totals.
double Instructions(const std::string& valgrind, const std::string& program, int n,
                    const std::string& outFile) {
  PtySession session;
  TerminalScan& scan = session.Scan();
  const auto slow = std::chrono::seconds(120);
  if (!session.Open() ||
      !session.Spawn({valgrind, "--tool=callgrind", "--callgrind-out-file=" + outFile, program},
                     ChildEnvironment()) ||
      session.WaitFor([&] { return scan.TailEndsWith(kPrompt); }, slow) == Clock::time_point{})
    return -1;
  const std::string number = std::to_string(n);
  session.Send(number);
  if (session.WaitFor([&] { return scan.TailEndsWith(kPrompt + number); }, slow) == Clock::time_point{})
    return -1;
  scan.ResetCounts();
  session.Send("\r");
  const size_t digits = Naturals(n).size();
  if (session.WaitFor([&] { return scan.Digits() >= digits; }, slow) == Clock::time_point{})
    return -1;
  session.Send(" ");
  if (session.WaitFor([&] { return scan.TailEndsWith(kPrompt); }, slow) == Clock::time_point{})
    return -1;
  session.Signal(SIGTERM);
  if (!session.AwaitExit(slow)) return -1;
  std::ifstream out(outFile);
  std::string line;
  double total = -1;
  while (std::getline(out, line)) {
    if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0)
      total = std::atof(line.c_str() + line.find(':') + 1);
  }
  unlink(outFile.c_str());
  return total;
}

// Instructions per character of a pass of 32767: the difference between
// a run with a pass of 32767 and one with a pass of 1 (start-up, prompt,
// echo and pause cancel out), over the characters of the pass.
double PerCharacter(const std::string& valgrind, const std::string& program, double* pass) {
  char dir[] = "/tmp/bench-callgrind-XXXXXX";
  if (mkdtemp(dir) == nullptr) return -1;
  const double big = Instructions(valgrind, program, kN, std::string(dir) + "/pass");
  const double one = Instructions(valgrind, program, 1, std::string(dir) + "/one");
  rmdir(dir);
  if (big < 0 || one < 0) return -1;
  *pass = big - one;
  return *pass / static_cast<double>(Naturals(kN).size());
}

}  // namespace

std::vector<Row> MeasureInstructions(const Config& config) {
  Row row;
  row.figure = "instructions per character shown";
  row.target = "<= 95";
  row.ratio = false;
  const std::string valgrind = ToolPath("valgrind");
  if (valgrind.empty()) {
    row.detail = "skipped: valgrind is not installed";
    return {row};
  }
  double pass = 0, referencePass = 0;
  const double program = PerCharacter(valgrind, ProgramPath(config, "naturals"), &pass);
  const double reference = PerCharacter(valgrind, BenchPath(config, "ref_stdio"), &referencePass);
  if (program < 0 || reference < 0) {
    row.detail = "callgrind did not finish a pass";
    return {row};
  }
  row.measured = true;
  row.median = row.min = row.max = program;
  row.pass = program <= 95;
  char detail[200];
  snprintf(detail, sizeof detail, "%.1f M per pass; static C stdio (printf) %.0f per character, %.1f M",
           pass / 1e6, reference, referencePass / 1e6);
  row.detail = detail;
  return {row};
}

}  // namespace bench
