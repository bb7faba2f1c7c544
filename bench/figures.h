// The figures the benchmark reports.  Each timing figure is a ratio of the
// program against a reference measured in the same run, interleaved with
// it; a round gives one ratio, and the rounds give the median, min and max.
#pragma once

#include <string>
#include <vector>

namespace bench {

// naturals' prompt, and the N of its long pass: 152729 digits on 1910 rows.
constexpr const char* kPrompt = "Enter N =  ";
constexpr int kN = 32767;

struct Config {
  std::string programDir;  // the built exercise programs
  std::string benchDir;    // the reference programs and the counter library
  bool quick = false;      // fewer repetitions, a shorter idle wait
};

struct Row {
  std::string figure;
  std::string target;   // e.g. "<= 1.30 x"; "" for a figure reported without one
  double median = 0, min = 0, max = 0;
  bool ratio = true;    // median/min/max are ratios ("x"), else plain numbers
  bool pass = false;
  bool measured = false;
  std::string detail;   // absolute figures, or why nothing was measured
};

std::string ProgramPath(const Config& config, const std::string& name);
std::string BenchPath(const Config& config, const std::string& name);
std::vector<std::string> ChildEnvironment();
// The full path of an installed tool found on the PATH, or "" if missing.
std::string ToolPath(const std::string& name);
// The digits naturals shows for a pass of n: 1 to n without separators.
std::string Naturals(int n);

// Start-up of each prompting program against the C prompt printer; the
// peak memory of the C prompt printer (KiB) goes to *referenceRssKiB.
std::vector<Row> MeasureStartup(const Config& config, double* referenceRssKiB);
// naturals with 32767 against one write of the same text; also the bytes
// per character shown, and the peak memory against referenceRssKiB.
std::vector<Row> MeasureOutput(const Config& config, double referenceRssKiB);
std::vector<Row> MeasureKeyEcho(const Config& config);
// System calls per echoed key (strace), naturals and the raw echo program.
std::vector<Row> MeasureKeySyscalls(const Config& config);
// naturals 32767 in a tmux pane against the C stdio program, and the
// tmux server's processor time for each.
std::vector<Row> MeasureTmux(const Config& config);
// Instructions per character shown (callgrind), naturals and C stdio.
std::vector<Row> MeasureInstructions(const Config& config);
// naturals 32767 with its output to a file and to a pipe, whole runs
// against the C stdio program; and its write system calls per run.
std::vector<Row> MeasureRedirected(const Config& config);
std::vector<Row> MeasureIdle(const Config& config);
std::vector<Row> MeasureHeap(const Config& config);

}  // namespace bench
