// naturals with its output redirected, as a grader runs it:
// `printf '32767\n ' | naturals > out`, and the same into a pipe that the
// driver reads.  Each run is a whole process, start-up and exit included,
// paired with the C stdio program doing the same dialogue.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "figures.h"
#include "pty_session.h"
#include "stats.h"

namespace bench {
namespace {

struct Run {
  double seconds = -1;    // from the spawn to the end, the output all read
  double cpuSeconds = 0;  // user and system, from wait4
  double writes = 0;      // write system calls (syscw of /proc/PID/io)
  std::string output;     // what it wrote, when asked to keep it
};

// The write system calls of a child that has ended but is not yet reaped.
double Writes(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string line;
  while (std::getline(io, line)) {
    if (line.rfind("syscw:", 0) == 0) return std::atof(line.c_str() + 6);
  }
  return -1;
}

// One run: argv with `input` on its standard input (a pipe that holds it
// all, then its end), standard output to `file` or, if file is empty, to a
// pipe the driver reads to its end.  Standard error goes to /dev/null, and
// the child is in a session of its own, with no controlling terminal.
Run RunRedirected(const std::vector<std::string>& argv, const std::string& input,
                  const std::string& file, bool keep) {
  Run run;
  int in[2], out[2] = {-1, -1};
  if (pipe2(in, O_CLOEXEC) != 0) return run;
  if (write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) return run;
  close(in[1]);
  if (file.empty() && pipe2(out, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  if (file.empty()) {
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                      POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> args, envs;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const std::vector<std::string> environment = ChildEnvironment();
  for (const auto& e : environment) envs.push_back(const_cast<char*>(e.c_str()));
  envs.push_back(nullptr);
  pid_t pid = -1;
  const auto start = Clock::now();
  const int rc = posix_spawn(&pid, args[0], &actions, &attr, args.data(), envs.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(in[0]);
  if (file.empty()) close(out[1]);
  if (rc != 0) {
    if (file.empty()) close(out[0]);
    return run;
  }
  if (file.empty()) {
    static char buffer[1 << 16];
    for (;;) {
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n > 0) {
        if (keep) run.output.append(buffer, static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      break;
    }
    close(out[0]);
  }
  siginfo_t info;
  while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  const auto end = Clock::now();
  run.writes = Writes(pid);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return run;
  if (keep && !file.empty()) {
    std::ifstream f(file, std::ios::binary);
    run.output.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.seconds = std::chrono::duration<double>(end - start).count();
  return run;
}

// The transcript starts and ends with the prompt and holds 1 to 32767.
bool Shows(const std::string& output, const std::string& digits) {
  const std::string prompt = kPrompt;
  return output.size() > 2 * prompt.size() && output.rfind(prompt, 0) == 0 &&
         output.compare(output.size() - prompt.size(), prompt.size(), prompt) == 0 &&
         output.find(digits) != std::string::npos;
}

struct Series {
  std::vector<double> seconds, cpu, roundSeconds, roundCpu;
  double writes = 0;
  void Round(const std::vector<double>& s, const std::vector<double>& c) {
    seconds.insert(seconds.end(), s.begin(), s.end());
    cpu.insert(cpu.end(), c.begin(), c.end());
    roundSeconds.push_back(Median(s));
    roundCpu.push_back(Median(c));
  }
};

void SetRatio(Row& row, const std::vector<double>& a, const std::vector<double>& b,
              double target) {
  std::vector<double> ratios;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) ratios.push_back(a[i] / b[i]);
  row.measured = !ratios.empty();
  row.median = Median(ratios);
  row.min = Min(ratios);
  row.max = Max(ratios);
  row.pass = row.measured && row.median <= target;
}

}  // namespace

std::vector<Row> MeasureRedirected(const Config& config) {
  const int rounds = config.quick ? 3 : 9;
  const int pairs = config.quick ? 3 : 7;
  const char* kinds[] = {"file", "pipe"};
  Row wall[2], cpu[2], writes;
  for (int k = 0; k < 2; ++k) {
    wall[k].figure = std::string("redirected to a ") + kinds[k] + ", wall";
    cpu[k].figure = std::string("redirected to a ") + kinds[k] + ", CPU";
    wall[k].target = cpu[k].target = "<= 1.00 x";
  }
  writes.figure = "redirected writes per pass";
  writes.target = "";
  writes.ratio = false;
  auto rows = [&] { return std::vector<Row>{wall[0], cpu[0], wall[1], cpu[1], writes}; };
  auto fail = [&](const std::string& why) {
    for (Row* r : {&wall[0], &cpu[0], &wall[1], &cpu[1], &writes}) r->detail = why;
    return rows();
  };
  const std::string program = ProgramPath(config, "naturals");
  struct stat st;
  if (stat(program.c_str(), &st) != 0) return fail("not built");
  char dir[] = "/tmp/bench-redirected-XXXXXX";
  if (mkdtemp(dir) == nullptr) return fail("no temporary folder");
  const std::string file = std::string(dir) + "/out";
  const std::vector<std::string> argv[2] = {{program}, {BenchPath(config, "ref_stdio")}};
  // One pass: N and its line end, the key at the pause, then the end of
  // the input at the next prompt, which ends both programs.
  const std::string input = std::to_string(kN) + "\n ";
  const std::string digits = Naturals(kN);
  // Warm-up, and the check of what each writes.
  for (int k = 0; k < 2; ++k) {
    for (int p = 0; p < 2; ++p) {
      const Run run = RunRedirected(argv[p], input, k == 0 ? file : "", true);
      if (run.seconds < 0) {
        unlink(file.c_str());
        rmdir(dir);
        return fail(std::string(p == 0 ? "naturals" : "ref_stdio") + " failed to a " + kinds[k]);
      }
      if (!Shows(run.output, digits)) {
        unlink(file.c_str());
        rmdir(dir);
        return fail(std::string(p == 0 ? "naturals" : "ref_stdio") + " did not write 1 to 32767 to a " + kinds[k]);
      }
    }
  }
  Series series[2][2];  // [file, pipe][naturals, ref_stdio]
  std::vector<double> programWrites[2], referenceWrites[2];
  bool failed = false;
  for (int r = 0; r < rounds && !failed; ++r) {
    std::vector<double> s[2][2], c[2][2];
    for (int i = 0; i < pairs && !failed; ++i) {
      for (int k = 0; k < 2 && !failed; ++k) {
        // Paired: the program and the reference one after the other, the
        // order turned each time.
        for (int q = 0; q < 2; ++q) {
          const int p = (i + q) % 2;
          const Run run = RunRedirected(argv[p], input, k == 0 ? file : "", false);
          if (run.seconds < 0) {
            failed = true;
            break;
          }
          s[k][p].push_back(run.seconds);
          c[k][p].push_back(run.cpuSeconds);
          (p == 0 ? programWrites : referenceWrites)[k].push_back(run.writes);
        }
      }
    }
    for (int k = 0; k < 2 && !failed; ++k) {
      for (int p = 0; p < 2; ++p) series[k][p].Round(s[k][p], c[k][p]);
    }
  }
  unlink(file.c_str());
  rmdir(dir);
  if (failed) return fail("a run failed");
  char detail[200];
  for (int k = 0; k < 2; ++k) {
    const Series& a = series[k][0];
    const Series& b = series[k][1];
    SetRatio(wall[k], a.roundSeconds, b.roundSeconds, 1.00);
    snprintf(detail, sizeof detail, "%.2f ms vs %.2f ms, spawn to exit, %d rounds of %d pairs",
             Median(a.seconds) * 1e3, Median(b.seconds) * 1e3, rounds, pairs);
    wall[k].detail = detail;
    SetRatio(cpu[k], a.roundCpu, b.roundCpu, 1.00);
    snprintf(detail, sizeof detail, "%.2f ms vs %.2f ms, user and system", Median(a.cpu) * 1e3,
             Median(b.cpu) * 1e3);
    cpu[k].detail = detail;
  }
  writes.measured = true;
  writes.median = writes.min = writes.max = Median(programWrites[0]);
  snprintf(detail, sizeof detail,
           "naturals %.0f to a file, %.0f to a pipe; C stdio %.0f and %.0f (whole run: prompts, "
           "the pass, the exit)",
           Median(programWrites[0]), Median(programWrites[1]), Median(referenceWrites[0]),
           Median(referenceWrites[1]));
  writes.detail = detail;
  writes.pass = true;
  return rows();
}

}  // namespace bench
