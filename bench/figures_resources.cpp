/*
 * Checks what the programs use when they should use nothing: processor time and wake-ups while
 * naturals waits, and heap allocations once a program has started. The idle part reads the
 * kernel's figures in /proc before and after a sleep, with one session held at a pause and another
 * at a prompt. The heap part plays a scripted dialogue with each program while a preloaded library
 * counts allocations in a file that both processes map. It compares the count after start-up with
 * the count at the end of the script.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "figures.h"
#include "pty_session.h"
#include "stats.h"

namespace bench {
namespace {

// A field that could not be read stays -1, and the row built from it is then unmeasured.
struct ProcessTimes {
  long long switches = -1;  // voluntary + involuntary context switches
  double cpuSeconds = -1;   // time on a processor
};

ProcessTimes ReadTimes(pid_t pid) {
  ProcessTimes t;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  long long sum = 0;
  int found = 0;
  while (std::getline(status, line)) {
    // The match is anchored at the start of the line, so the first prefix does not also match the
    // nonvoluntary line.
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
        line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
      sum += std::atoll(line.substr(line.find(':') + 1).c_str());
      ++found;
    }
  }
  // Both lines are needed; the sum of only one would pass for a lower count.
  if (found == 2) t.switches = sum;
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  long long ns = -1;
  // The first number in schedstat is the time spent on a processor, in nanoseconds.
  if (schedstat >> ns) t.cpuSeconds = static_cast<double>(ns) / 1e9;
  return t;
}

// Waits until the text has been shown since the last ResetCounts.
bool Expect(PtySession& session, const std::string& text) {
  // The text may stand anywhere in the tail, so output that follows it does not spoil the match.
  return session.WaitFor([&] { return session.Scan().Tail().find(text) != std::string::npos; }) !=
         Clock::time_point{};
}

// One step of a scripted dialogue: the bytes typed and the text that shows
// the program has answered.
struct Step {
  std::string keys;
  std::string until;
};

// The steps depend on their order: each one's until text shows that the program is ready for the
// next one's keys.
struct Dialogue {
  const char* program;
  std::string startedWhen;  // the text that ends start-up
  std::vector<Step> steps;
};

// The expected texts follow from the keys: 5 and 3 give a perimeter of 2 * (5 + 3) = 16, and 7 9
// answers both questions on one line. -9 by 2 gives -4, rounded towards zero. In naturals a 1 is
// typed and erased before 12; the arrow key at the pause leaves an H at the prompt, which the next
// step erases before its 5. The literals are split after \x7f because a hex escape would otherwise
// take in the digits that follow.
std::vector<Dialogue> Dialogues() {
  return {
      {"perimeter", "Enter width =  ",
       {{"5\r", "Enter height =  "}, {"3\r", "Perimeter = 16"}, {" ", "Enter width =  "},
        {"7 9\r", "Perimeter = 32"}, {" ", "Enter width =  "}}},
      {"weight", "Enter volume =  ",
       {{"10\r", "Enter density =  "}, {"20\r", "Weight = 200"}, {" ", "Enter volume =  "}}},
      {"division", "Enter first number =  ",
       {{"7\r", "Enter second number =  "}, {"0\r", "Error, second number = 0"},
        {" ", "Enter first number =  "}, {"-9\r", "Enter second number =  "},
        {"2\r", "Result = -4"}, {" ", "Enter first number =  "}}},
      {"naturals", "Enter N =  ",
       {{"1\x7f" "12\r", "101112"}, {" ", "Enter N =  "}, {"32767\r", "3276632767"},
        {"\x1b[A", "Enter N =  H"}, {"\x7f" "5\r", "12345"}, {" ", "Enter N =  "}}},
      {"table", "Result = ", {{" ", "Result = "}, {" ", "Result = "}}},
  };
}

}  // namespace

std::vector<Row> MeasureIdle(const Config& config) {
  const int seconds = config.quick ? 3 : 10;
  Row pauseWakeups, pauseCpu, promptWakeups, promptCpu;
  pauseWakeups.figure = "wake-ups waiting at a pause";
  promptWakeups.figure = "wake-ups waiting at a prompt";
  pauseCpu.figure = "CPU waiting at a pause (% core)";
  promptCpu.figure = "CPU waiting at a prompt (% core)";
  pauseWakeups.target = promptWakeups.target = "= 0";
  pauseCpu.target = promptCpu.target = "< 0.1";
  for (Row* r : {&pauseWakeups, &pauseCpu, &promptWakeups, &promptCpu}) r->ratio = false;
  const std::string path = ProgramPath(config, "naturals");
  PtySession atPause, atPrompt;
  if (!atPause.Open() || !atPrompt.Open() || !atPause.Spawn({path}, ChildEnvironment()) ||
      !atPrompt.Spawn({path}, ChildEnvironment()) || !Expect(atPause, "Enter N =  ") ||
      !Expect(atPrompt, "Enter N =  ")) {
    for (Row* r : {&pauseWakeups, &pauseCpu, &promptWakeups, &promptCpu})
      r->detail = "naturals did not start";
    return {pauseWakeups, pauseCpu, promptWakeups, promptCpu};
  }
  atPause.Scan().ResetCounts();
  atPause.Send("3\r");
  // The echoed 3 and the pass 123 read together as 3123.
  Expect(atPause, "3123");
  // Lets the work of the last output finish, so that it does not fall into the measured wait.
  atPause.Settle(std::chrono::milliseconds(200));
  atPrompt.Settle(std::chrono::milliseconds(200));
  // Both sessions are read around the same sleep, so one wait serves both.
  const ProcessTimes pause0 = ReadTimes(atPause.Pid()), prompt0 = ReadTimes(atPrompt.Pid());
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const ProcessTimes pause1 = ReadTimes(atPause.Pid()), prompt1 = ReadTimes(atPrompt.Pid());
  auto fill = [&](Row& wakeups, Row& cpu, const ProcessTimes& a, const ProcessTimes& b) {
    char detail[120];
    wakeups.measured = a.switches >= 0 && b.switches >= 0;
    wakeups.median = wakeups.min = wakeups.max = static_cast<double>(b.switches - a.switches);
    wakeups.pass = wakeups.median == 0;
    snprintf(detail, sizeof detail, "context switches of naturals over %d s", seconds);
    wakeups.detail = detail;
    cpu.measured = a.cpuSeconds >= 0 && b.cpuSeconds >= 0;
    // As a share of one core: 3 ms over 10 s is 0.03 %, and the limit of 0.1 % is reached at 10
    // ms.
    cpu.median = cpu.min = cpu.max = (b.cpuSeconds - a.cpuSeconds) / seconds * 100;
    cpu.pass = cpu.median < 0.1;
    snprintf(detail, sizeof detail, "%.3f ms on a processor over %d s",
             (b.cpuSeconds - a.cpuSeconds) * 1e3, seconds);
    cpu.detail = detail;
  };
  fill(pauseWakeups, pauseCpu, pause0, pause1);
  fill(promptWakeups, promptCpu, prompt0, prompt1);
  return {pauseWakeups, pauseCpu, promptWakeups, promptCpu};
}

std::vector<Row> MeasureHeap(const Config& config) {
  Row row;
  row.figure = "heap allocations after start-up";
  row.target = "= 0";
  row.ratio = false;
  const std::string library = BenchPath(config, "liballoc_counter.so");
  char counterPath[] = "/tmp/bench-allocs-XXXXXX";
  int fd = mkstemp(counterPath);
  // The file needs its full 4096 bytes before anyone maps it, since touching a mapped page beyond
  // the end of a file raises SIGBUS.
  if (fd < 0 || ftruncate(fd, 4096) != 0) {
    row.detail = "no counter file";
    return {row};
  }
  auto* counter = static_cast<volatile uint64_t*>(
      mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
  // The mapping outlives the descriptor, and the programs open the file by its path.
  close(fd);
  std::ostringstream detail;
  double worst = 0;
  bool any = false;
  for (const Dialogue& d : Dialogues()) {
    // The counter is preloaded: the dynamically linked build of the program.
    const std::string path = BenchPath(config, std::string(d.program) + "_dynamic");
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
      detail << d.program << " not built; ";
      continue;
    }
    *counter = 0;
    std::vector<std::string> env = ChildEnvironment();
    // Both variables have to be in the environment at exec: the loader reads the first, and the
    // library's constructor reads the second.
    env.push_back("LD_PRELOAD=" + library);
    env.push_back(std::string("BENCH_ALLOC_COUNTER=") + counterPath);
    PtySession session;
    if (!session.Open() || !session.Spawn({path}, env) || !Expect(session, d.startedWhen)) {
      detail << d.program << " did not start; ";
      continue;
    }
    session.Settle(std::chrono::milliseconds(50));
    // The baseline: allocations up to here belong to start-up and are only reported in the detail.
    const uint64_t atStart = *counter;
    bool followed = true;
    for (const Step& step : d.steps) {
      // Prompts recur within a script, so the old text has to go first, or an earlier prompt could
      // pass for the answer to this step.
      session.Scan().ResetCounts();
      session.Send(step.keys);
      if (!Expect(session, step.until)) {
        followed = false;
        break;
      }
    }
    session.Settle(std::chrono::milliseconds(50));
    const uint64_t after = *counter - atStart;
    session.Kill();
    if (!followed) {
      detail << d.program << " left the script; ";
      continue;
    }
    // One program that followed its script is enough for a measured row; the detail names those
    // that did not.
    any = true;
    // The row shows the highest count of a single program, not the sum: 0, 2 and 1 give 2.
    worst = std::max(worst, static_cast<double>(after));
    detail << d.program << " " << after << " (" << atStart << " at start-up); ";
  }
  munmap(const_cast<uint64_t*>(counter), 4096);
  unlink(counterPath);
  row.measured = any;
  row.median = row.min = row.max = worst;
  row.pass = any && worst == 0;
  row.detail = detail.str();
  // Each entry ends in a semicolon and a space; this cuts the last pair.
  if (row.detail.size() >= 2) row.detail.resize(row.detail.size() - 2);
  return {row};
}

}  // namespace bench
