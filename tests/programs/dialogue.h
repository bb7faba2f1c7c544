// Running one of the programs in a pseudo-terminal as a user would: wait for
// each prompt, type a line, and compare the screen with what the user should
// see, including the run-time error report and the exit code.
#pragma once

#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "pty_screen.h"

namespace programs_test {

// Waits until the cursor stands right behind `prompt` at the end of its row:
// the program has written the prompt and waits for the line editor.  Trailing
// blanks of the prompt count as columns the cursor has moved past.
bool WaitForPrompt(ptytest::PtyScreen& screen, const std::string& prompt);

// Waits until the cursor stands at the start of the row below `lastRow`'s
// text, as after a result line, where the program pauses for a key.
bool WaitForPause(ptytest::PtyScreen& screen, const std::string& lastRow,
                  ptytest::Millis deadline = ptytest::Millis(5000));

// One thing the user does: wait for a prompt (empty: for the screen to
// settle), then press keys.
struct Step {
  std::string prompt;
  std::string keys;
};

// A dialogue and the screen it leaves.  Expected rows are exact, except that
// "{addr}" stands for 8 upper-case hexadecimal digits.  With `exitCode` set
// the program must end with it, else it must be waiting at the pause behind
// the last row.
struct Dialogue {
  std::string name;
  std::vector<Step> steps;
  std::vector<std::string> rows;
  std::optional<int> exitCode = std::nullopt;
  // With a report: a piece of the source line that the report's address
  // names, the statement that failed.
  std::string failingStatement = "";
};

// A typed line: its characters and Enter.
inline std::string Line(const std::string& text) { return text + ptytest::keys::Enter; }

// Test output names a dialogue by its name.
inline void PrintTo(const Dialogue& dialogue, std::ostream* out) { *out << dialogue.name; }

// The four rows of a run-time error report raised in a program body.
std::vector<std::string> Report(int number);

// Rows followed by a report.
std::vector<std::string> Then(std::vector<std::string> rows, const std::vector<std::string>& more);

// Runs the dialogue on a fresh 80 by 24 terminal (of the options' kind) and
// checks the screen, the exit code and the source line of a reported
// address.
void RunDialogue(ptytest::PtyScreen& screen, const std::string& program, const Dialogue& dialogue,
                 const ptytest::Options& options = {});

// The addresses of the report's first line found on the screen, or "".
std::string ReportedAddress(const ptytest::PtyScreen& screen);

// The text of the source line that the executable's debug information names
// for a code address, or "" when it cannot be found.
std::string SourceLineOf(const std::string& executable, const std::string& address);

}  // namespace programs_test

namespace programs_test {

// Expected text as a pattern: literal but for "{addr}", which stands for 8
// upper-case hexadecimal digits.
std::regex Pattern(const std::string& expected);

// The rows of table's first `passes` tables with their result lines, worked
// out from the standard library's MT19937 with the program's seed 0: each
// entry is the output scaled into 0..80, less 40.
std::vector<std::string> TableRows(int passes);

// A test name from a dialogue's name: letters and digits kept, the rest
// turned into underscores.
std::string TestName(const std::string& name);

}  // namespace programs_test
