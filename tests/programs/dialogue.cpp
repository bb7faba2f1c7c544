/*
 * Plays a scripted dialogue against a program in a pseudo-terminal and compares the screen it
 * leaves with the expected rows. RunDialogue waits and types step by step, then waits for the exit
 * or the pause before it reads any row, so the comparison sees a finished screen. Pattern turns
 * each expected row into a regular expression, and the address of a report on the screen is looked
 * up as a source line. The other functions build expected rows and test names.
 */
#include "dialogue.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <regex>

#include "code_address.h"

namespace programs_test {

using ptytest::PtyScreen;

namespace {

std::string WithoutTrailingBlanks(const std::string& text) {
  const auto end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

bool WaitForPrompt(PtyScreen& screen, const std::string& prompt) {
  const std::string text = WithoutTrailingBlanks(prompt);
  const int blanks = static_cast<int>(prompt.size() - text.size());
  // Row() comes without trailing blanks, so they are checked through the cursor: "Enter N =  " is
  // 9 characters and 2 blanks, which puts the cursor at column 11. Only the row's end is compared,
  // since a prompt may follow other output.
  return screen.WaitFor([&] {
    const ptytest::Position cursor = screen.Cursor();
    const std::string row = screen.Row(cursor.row);
    return EndsWith(row, text) && cursor.col == static_cast<int>(row.size()) + blanks;
  });
}

bool WaitForPause(PtyScreen& screen, const std::string& lastRow, ptytest::Millis deadline) {
  return screen.WaitFor([&] {
    const ptytest::Position cursor = screen.Cursor();
    // The check for row 0 comes before the row above is read; on a terminal of one row the
    // condition can never hold.
    return cursor.col == 0 && cursor.row > 0 && screen.Row(cursor.row).empty() &&
           screen.Row(cursor.row - 1) == lastRow;
  }, deadline);
}

std::vector<std::string> Report(int number) {
  return {"Runtime error " + std::to_string(number) + " at ${addr}", "  ${addr}", "  ${addr}", ""};
}

std::vector<std::string> Then(std::vector<std::string> rows, const std::vector<std::string>& more) {
  rows.insert(rows.end(), more.begin(), more.end());
  return rows;
}

void RunDialogue(PtyScreen& screen, const std::string& program, const Dialogue& dialogue,
                 const ptytest::Options& options) {
  SCOPED_TRACE(program + ": " + dialogue.name);
  ASSERT_TRUE(screen.Start(ptytest::BinPath(program), options)) << screen.Error();
  for (const Step& step : dialogue.steps) {
    if (step.prompt.empty()) {
      // Some steps have no prompt to wait for, such as the key that ends a pause.
      screen.Settle();
    } else {
      ASSERT_TRUE(WaitForPrompt(screen, step.prompt)) << "no prompt \"" << step.prompt << "\"\n" << screen.Text();
    }
    screen.Send(step.keys);
  }
  if (dialogue.exitCode) {
    ASSERT_TRUE(screen.WaitForExit()) << screen.Text();
    EXPECT_EQ(screen.ExitCode(), *dialogue.exitCode) << screen.Text();
  } else {
    // Without an exit code `rows` must not be empty, and its last row is compared literally, so it
    // cannot hold "{addr}".
    ASSERT_TRUE(WaitForPause(screen, dialogue.rows.back())) << screen.Text();
  }
  for (int row = 0; row < screen.Rows(); ++row) {
    const std::string actual = screen.Row(row);
    if (row < static_cast<int>(dialogue.rows.size())) {
      const std::string& expected = dialogue.rows[static_cast<std::size_t>(row)];
      EXPECT_TRUE(std::regex_match(actual, Pattern(expected)))
          << "row " << row << ": \"" << actual << "\", expected \"" << expected << "\"";
    } else {
      EXPECT_EQ(actual, "") << "row " << row;
    }
  }
  // The report repeats the error address on its second line.
  const std::string address = ReportedAddress(screen);
  if (!address.empty()) {
    const std::string text = screen.Text();
    EXPECT_NE(text.find("\n  $" + address + "\n"), std::string::npos) << text;
    if (!dialogue.failingStatement.empty()) {
      const std::string line = SourceLineOf(ptytest::BinPath(program), address);
      EXPECT_NE(line.find(dialogue.failingStatement), std::string::npos)
          << "$" << address << " names \"" << line << "\"";
    }
  }
}

std::string ReportedAddress(const PtyScreen& screen) {
  static const std::regex first(R"(Runtime error \d+ at \$([0-9A-F]{8}))");
  for (int row = 0; row < screen.Rows(); ++row) {
    std::smatch match;
    const std::string text = screen.Row(row);
    if (std::regex_match(text, match, first)) return match[1];
  }
  return "";
}

std::string SourceLineOf(const std::string& executable, const std::string& address) {
  return testsupport::SourceText(testsupport::LookUpAddress(executable, address));
}

}  // namespace programs_test

namespace programs_test {

std::regex Pattern(const std::string& expected) {
  static const std::string special = R"(\^$.|?*+()[]{})";
  std::string pattern;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // "  ${addr}" becomes two blanks, an escaped dollar and the digit class; with the loop's own
    // increment, 5 more skips the 6 characters.
    if (expected.compare(i, 6, "{addr}") == 0) {
      pattern += "[0-9A-F]{8}";
      i += 5;
    } else {
      if (special.find(expected[i]) != std::string::npos) pattern += '\\';
      pattern += expected[i];
    }
  }
  return std::regex(pattern);
}

std::vector<std::string> TableRows(int passes) {
  // One generator serves all passes, so each table continues the sequence of the one before.
  std::mt19937 generator(0);
  std::vector<std::string> rows;
  for (int pass = 0; pass < passes; ++pass) {
    int sum = 0;
    std::string row = "|";
    for (int i = 1; i <= 30; ++i) {
      // The product needs 64 bits. With seed 0 the first output scales to 44, giving the entry 4.
      const int entry = static_cast<int>((static_cast<uint64_t>(generator()) * 81) >> 32) - 40;
      sum += std::abs(entry);
      row += std::to_string(entry) + "|";
      if (i % 5 == 0) {
        rows.push_back(row);
        row = "|";
      }
    }
    rows.push_back("Result = " + std::to_string(sum));
  }
  return rows;
}

std::string TestName(const std::string& name) {
  std::string id;
  // The cast keeps negative chars out of isalnum, where they are undefined. "N -7" becomes "N__7";
  // names within one suite must still differ afterwards.
  for (char c : name) id += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return id;
}

}  // namespace programs_test
