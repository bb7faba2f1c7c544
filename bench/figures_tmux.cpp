#include <sched.h>
#include <sys/stat.h>

#include <cstdio>
#include <thread>

#include "figures.h"
#include "process_times.h"
#include "stats.h"
#include "tmux_session.h"

namespace bench {
namespace {

struct Pass {
  double seconds = -1;        // from Enter to the last digit on the pane
  double serverSeconds = 0;   // tmux server's processor time over the pass
  double relaySeconds = 0;    // the output relay's processor time over the pass
  bool digitsRight = true;
};

// Polls the pane's screen until it shows the text: for the first prompt,
// which the program may have written before the relay was attached.
bool Shows(TmuxSession& tmux, const std::string& text) {
  std::string screen;
  for (int i = 0; i < 200; ++i) {
    if (!tmux.Command("capture-pane -p -t bench", &screen)) return false;
    if (screen.find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The row of the pane that holds the last digits of a pass: the numbers
// start at the left edge of a fresh row and fill rows of 80.
std::string LastDigitRow(const std::string& expected) {
  const size_t tail = expected.size() % 80 == 0 ? 80 : expected.size() % 80;
  std::string row = "\n";
  row.append(expected, expected.size() - tail, tail).push_back('\n');
  return row;
}

// One pass, as in a pty: N typed (untimed), then from the Enter sent to
// tmux until the last digit has come through the relay; then the key at
// the pause and the next prompt.  check also compares the digits, and the
// pane's screen once the last digit has come (which costs the server a
// capture, so it is done only on a pass whose figures are not kept).
Pass RunPass(TmuxSession& tmux, const std::string& expected, bool check) {
  Pass pass;
  TerminalScan& scan = tmux.Scan();
  const std::string number = std::to_string(kN);
  scan.ResetCounts();
  tmux.SendKeys(number, true);
  if (tmux.WaitFor([&] { return scan.TailEndsWith(number); }) == Clock::time_point{}) return pass;
  scan.ResetCounts();
  scan.CollectDigits(check);
  const double server0 = CpuSeconds(tmux.ServerPid()), relay0 = CpuSeconds(tmux.RelayPid());
  const auto start = Clock::now();
  tmux.SendKeys("Enter", false);
  const auto done = tmux.WaitFor([&] { return scan.Digits() >= expected.size(); });
  if (done == Clock::time_point{}) return pass;
  const double seconds = std::chrono::duration<double>(done - start).count();
  if (check) {
    std::string screen;
    pass.digitsRight = scan.CollectedDigits().compare(0, expected.size(), expected) == 0 &&
                       tmux.Command("capture-pane -p -t bench", &screen) &&
                       screen.find(LastDigitRow(expected)) != std::string::npos;
  }
  scan.CollectDigits(false);
  tmux.SendKeys("Space", false);
  if (tmux.WaitFor([&] { return scan.TailEndsWith(kPrompt); }) == Clock::time_point{}) return pass;
  pass.serverSeconds = CpuSeconds(tmux.ServerPid()) - server0;
  pass.relaySeconds = CpuSeconds(tmux.RelayPid()) - relay0;
  if (!tmux.Command("display-message -p -t bench ok")) return pass;  // takes the answers
  pass.seconds = seconds;
  return pass;
}

// The tmux server's processor time for one pass in a session without the
// relay: N typed, Enter and the key at the pause, each waited for until
// the server, its client and the program have fallen quiet; -1 on timeout.
double QuietPass(TmuxSession& tmux) {
  if (!tmux.SendKeys(std::to_string(kN), true) || !tmux.AwaitQuiet()) return -1;
  const double before = CpuSeconds(tmux.ServerPid());
  if (!tmux.SendKeys("Enter", false) || !tmux.AwaitQuiet()) return -1;
  if (!tmux.SendKeys("Space", false) || !tmux.AwaitQuiet()) return -1;
  const double seconds = CpuSeconds(tmux.ServerPid()) - before;
  return tmux.Command("display-message -p -t bench ok") ? seconds : -1;  // takes the answers
}

// The program's side and the reference's, the first of them in turn (on
// even passes), so that neither always follows the other.
template <class Program, class Reference>
void InTurn(int pass, Program&& program, Reference&& reference) {
  if (pass % 2 == 0) {
    program();
    reference();
  } else {
    reference();
    program();
  }
}

// The processors this process may run on, in order.
std::vector<int> AllowedCpus() {
  cpu_set_t set;
  std::vector<int> cpus;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
  for (int c = 0; c < CPU_SETSIZE; ++c) {
    if (CPU_ISSET(c, &set)) cpus.push_back(c);
  }
  return cpus;
}

}  // namespace

std::vector<Row> MeasureTmux(const Config& config) {
  const int rounds = config.quick ? 2 : 7;
  const int passes = config.quick ? 2 : 11;
  Row time, server;
  time.figure = "tmux end to end, C stdio";
  time.target = "<= 1.05 x, each <= 1.20 x";
  server.figure = "tmux CPU per pass, C stdio";
  server.target = "";  // reported, no target of its own
  auto fail = [&](const std::string& why) {
    time.detail = server.detail = why;
    return std::vector<Row>{time, server};
  };
  if (ToolPath("tmux").empty()) return fail("skipped: tmux is not installed");
  const std::string path = ProgramPath(config, "naturals");
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return fail("not built");
  const std::string expected = Naturals(kN);
  std::vector<double> timeRatios, serverRatios, programAll, referenceAll, programServer,
      referenceServer, programRelayed, referenceRelayed, relay;
  const std::vector<int> allowed = AllowedCpus();
  for (int r = 0; r < rounds; ++r) {
    // Relayed sessions for the time to the last digit; quiet ones, without
    // the relay, for the server's own processor time.
    TmuxSession program, reference, programQuiet, referenceQuiet;
    const std::vector<std::string> referenceArgv = {BenchPath(config, "ref_stdio")};
    if (!program.Start({path}, ChildEnvironment(), true)) return fail(program.Error());
    if (!reference.Start(referenceArgv, ChildEnvironment(), true)) return fail(reference.Error());
    if (!programQuiet.Start({path}, ChildEnvironment(), false)) return fail(programQuiet.Error());
    if (!referenceQuiet.Start(referenceArgv, ChildEnvironment(), false))
      return fail(referenceQuiet.Error());
    // A pass's time depends on which processors the scheduler has put the
    // server, the program and the relay on, and the placement holds for
    // many passes: so in each round both sides' processes are bound to the
    // same processors, one for each role, moved on by four each round.
    if (allowed.size() >= 4) {
      std::vector<int> cpus;
      for (size_t k = 0; k < 4; ++k) cpus.push_back(allowed[(4 * r + k) % allowed.size()]);
      for (TmuxSession* t : {&program, &reference, &programQuiet, &referenceQuiet}) {
        if (!t->Pin(cpus)) return fail(t->Error());
      }
    }
    for (TmuxSession* t : {&programQuiet, &referenceQuiet}) {
      if (!Shows(*t, "Enter N =") || QuietPass(*t) < 0) return fail("no quiet pass in tmux");
    }
    for (TmuxSession* t : {&program, &reference}) {
      // The capture drops the prompt's trailing blanks.
      if (!Shows(*t, "Enter N =")) return fail("no prompt on the pane within 10 s");
      const Pass warm = RunPass(*t, expected, true);
      if (warm.seconds < 0) return fail("the numbers did not reach the pane within 10 s");
      if (!warm.digitsRight) return fail("the pane does not show 1 to 32767");
    }
    std::vector<double> a, b, as, bs;
    for (int i = 0; i < passes; ++i) {
      Pass p, q;
      InTurn(i, [&] { p = RunPass(program, expected, false); }, [&] { q = RunPass(reference, expected, false); });
      if (p.seconds < 0 || q.seconds < 0) return fail("the numbers did not reach the pane within 10 s");
      double x, y;
      InTurn(i, [&] { x = QuietPass(programQuiet); }, [&] { y = QuietPass(referenceQuiet); });
      if (x < 0 || y < 0) return fail("tmux did not fall quiet within 10 s");
      a.push_back(p.seconds), as.push_back(x);
      b.push_back(q.seconds), bs.push_back(y);
      programRelayed.push_back(p.serverSeconds), referenceRelayed.push_back(q.serverSeconds);
      relay.push_back(p.relaySeconds), relay.push_back(q.relaySeconds);
    }
    timeRatios.push_back(Median(a) / Median(b));
    serverRatios.push_back(Median(as) / Median(bs));
    programAll.insert(programAll.end(), a.begin(), a.end());
    referenceAll.insert(referenceAll.end(), b.begin(), b.end());
    programServer.insert(programServer.end(), as.begin(), as.end());
    referenceServer.insert(referenceServer.end(), bs.begin(), bs.end());
  }
  char detail[200];
  time.measured = server.measured = true;
  time.median = Median(timeRatios);
  time.min = Min(timeRatios);
  time.max = Max(timeRatios);
  time.pass = time.median <= 1.05 && time.max <= 1.20;
  snprintf(detail, sizeof detail, "%.2f ms vs %.2f ms, Enter sent to the last digit on the pane",
           Median(programAll) * 1e3, Median(referenceAll) * 1e3);
  time.detail = detail;
  server.median = Median(serverRatios);
  server.min = Min(serverRatios);
  server.max = Max(serverRatios);
  server.pass = true;
  snprintf(detail, sizeof detail,
           "tmux server %.2f ms vs %.2f ms; with the relay %.2f ms vs %.2f ms, the relay %.2f ms",
           Median(programServer) * 1e3, Median(referenceServer) * 1e3,
           Median(programRelayed) * 1e3, Median(referenceRelayed) * 1e3, Median(relay) * 1e3);
  server.detail = detail;
  return {time, server};
}

}  // namespace bench
