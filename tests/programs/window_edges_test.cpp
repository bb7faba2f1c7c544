// The programs at the edges of the window: a run-time error's report that
// wraps in a narrow window, a start right after the shell filled a whole row
// (in a terminal that answers the cursor query with the last column while
// it waits to wrap, and in tmux, which answers with the column beyond it),
// and a window of one row, whose lines scroll into the scrollback.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "dialogue.h"

namespace programs_test {
namespace {

const std::string Address = "\\$[0-9A-F]{8}";

struct NarrowCase {
  int cols;
  // The rows from the first prompt on, as regular expressions.
  std::vector<std::string> rows;
};

// "5 abc" at the width prompt: the height read takes "abc" and fails with
// 106.  The report starts behind the height prompt and wraps at the right
// edge like every other output.
TEST(WindowEdges, TheReportWrapsInANarrowWindow) {
  const NarrowCase cases[] = {
      {30,
       {"Enter width =  5 abc", "Enter height =  Runtime error", "106 at " + Address, "  " + Address,
        "  " + Address, ""}},
      // The echo fills the row: the line end comes on the row below.
      {20,
       {"Enter width =  5 abc", "", "Enter height =  Runt", "ime error 106 at \\$[0-9A-F]{2}",
        "[0-9A-F]{6}", "  " + Address, "  " + Address, ""}},
  };
  for (const NarrowCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + " columns");
    ptytest::Options options;
    options.cols = c.cols;
    ptytest::PtyScreen screen;
    ASSERT_TRUE(screen.Start(ptytest::BinPath("perimeter"), options)) << screen.Error();
    ASSERT_TRUE(WaitForPrompt(screen, "Enter width =  ")) << screen.Text();
    screen.Send(Line("5 abc"));
    ASSERT_TRUE(screen.WaitForExit()) << screen.Text();
    EXPECT_EQ(screen.ExitCode(), 106);
    for (size_t row = 0; row < c.rows.size(); ++row) {
      EXPECT_TRUE(std::regex_match(screen.Row(static_cast<int>(row)), std::regex(c.rows[row])))
          << "row " << row << "\n" << screen.Text();
    }
    // Below the report's empty last line.
    EXPECT_EQ(screen.Cursor(), (ptytest::Position{static_cast<int>(c.rows.size()), 0}));
  }
}

struct ShellOutputCase {
  int row;      // the row the shell's output ends in
  int written;  // characters it wrote there from the row's start
  int shownFrom;
  std::vector<std::string> rows;  // from row shownFrom on
};

// The terminal answers the cursor query with the last column both behind
// 79 characters and behind a full row, where it waits to wrap: the prompt
// starts in that column in the first case, at the start of the next row
// (scrolling at the bottom) in the second.
TEST(WindowEdges, ThePromptStartsWhereTheShellsOutputLeftTheCursor) {
  const std::string zeros(79, '0');
  const ShellOutputCase cases[] = {
      {0, 79, 0, {zeros + "E", "nter width =", ""}},
      {0, 80, 0, {zeros + "0", "Enter width =", ""}},
      {23, 79, 22, {zeros + "E", "nter width ="}},
      {23, 80, 22, {zeros + "0", "Enter width ="}},
  };
  for (const ShellOutputCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.written) + " characters in row " + std::to_string(c.row));
    ptytest::Options options;
    options.cursor = {c.row, 0};
    options.writtenBefore = std::string(static_cast<size_t>(c.written), '0');
    ptytest::PtyScreen screen;
    ASSERT_TRUE(screen.Start(ptytest::BinPath("perimeter"), options)) << screen.Error();
    ASSERT_TRUE(WaitForPrompt(screen, c.written == 80 ? "Enter width =  " : "nter width =  ")) << screen.Text();
    screen.Send("5");
    ASSERT_TRUE(screen.WaitForText("=  5")) << screen.Text();
    for (size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(screen.Row(c.shownFrom + static_cast<int>(i)), c.rows[i] + (i == 1 ? "  5" : ""))
          << screen.Text();
    }
  }
}

// ---- In tmux ----------------------------------------------------------------

// A tmux server of our own on a private socket, killed at the end.
class Tmux {
 public:
  // A socket of its own each time: the server of the one before may still
  // be going away, and a client that reaches it fails.
  Tmux() : socket_("rtl-edges-" + std::to_string(getpid()) + "-" + std::to_string(Count()++)) {}
  ~Tmux() { Run({"kill-server"}); }

  static bool Available() { return !testsupport::FindProgram("tmux").empty(); }

  bool Run(const std::vector<std::string>& args, std::string* out = nullptr) const {
    std::vector<std::string> argv{"tmux", "-L", socket_, "-f", "/dev/null"};
    argv.insert(argv.end(), args.begin(), args.end());
    const testsupport::CommandResult result =
        testsupport::Run({.argv = argv, .deadline = testsupport::Seconds(30), .keepErrors = false});
    if (out != nullptr) *out += result.output;
    return result.status == 0;
  }

  // A pane of the size running the shell command.
  bool Start(int rows, int cols, const std::string& command) const {
    return Run({"new-session", "-d", "-s", "edges", "-x", std::to_string(cols), "-y", std::to_string(rows),
                command});
  }
  // The pane resized, as when its terminal's window is.
  bool Resize(int rows, int cols) const {
    return Run({"resize-window", "-t", "edges", "-x", std::to_string(cols), "-y", std::to_string(rows)});
  }
  bool Keys(const std::string& keys) const { return Run({"send-keys", "-t", "edges", "-l", keys}); }
  bool Enter() const { return Run({"send-keys", "-t", "edges", "Enter"}); }

  // The pane's rows as tmux shows them, after as many rows of its
  // scrollback as asked for.
  std::vector<std::string> Rows(int scrollback = 0) const {
    std::string text;
    Run({"capture-pane", "-p", "-t", "edges", "-S", std::to_string(-scrollback)}, &text);
    std::vector<std::string> rows;
    size_t at = 0;
    while (at < text.size()) {
      const size_t end = text.find('\n', at);
      rows.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
      if (end == std::string::npos) break;
      at = end + 1;
    }
    return rows;
  }

 private:
  static int& Count() {
    static int count = 0;
    return count;
  }
  std::string socket_;
};

// Reads the pane until the rows satisfy the test or about 5 s have passed.
template <typename Done>
std::vector<std::string> WaitForRows(const Tmux& tmux, int scrollback, Done done) {
  std::vector<std::string> rows;
  for (int i = 0; i < 200; ++i) {
    rows = tmux.Rows(scrollback);
    if (done(rows)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return rows;
}

TEST(WindowEdges, StartedRightAfterTheShellFilledARowThePromptStartsOnTheNextRow) {
  if (!Tmux::Available()) GTEST_SKIP() << "tmux is not installed";
  Tmux tmux;
  ASSERT_TRUE(tmux.Start(24, 80, "printf %080d 0; exec " + ptytest::BinPath("perimeter")));
  const std::vector<std::string> rows = WaitForRows(tmux, 0, [](const std::vector<std::string>& rows) {
    return rows.size() > 1 && rows[1].find("width") != std::string::npos;
  });
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0], std::string(80, '0'));
  EXPECT_EQ(rows[1], "Enter width =");
}

// On a terminal of a single row every line end scrolls the row away into
// the scrollback, as on any other terminal.
TEST(WindowEdges, InAWindowOfOneRowEveryLineEndScrollsIntoTheScrollback) {
  if (!Tmux::Available()) GTEST_SKIP() << "tmux is not installed";
  Tmux tmux;
  ASSERT_TRUE(tmux.Start(1, 80, "exec " + ptytest::BinPath("naturals")));
  WaitForRows(tmux, 0, [](const std::vector<std::string>& rows) {
    return !rows.empty() && rows[0] == "Enter N =";
  });
  tmux.Keys("5");
  tmux.Enter();
  std::vector<std::string> rows = WaitForRows(tmux, 10, [](const std::vector<std::string>& rows) {
    return rows.size() >= 3;
  });
  EXPECT_EQ(rows, (std::vector<std::string>{"Enter N =  5", "12345", ""}));
  tmux.Keys("x");  // the pause
  rows = WaitForRows(tmux, 10, [](const std::vector<std::string>& rows) {
    return !rows.empty() && rows.back() == "Enter N =";
  });
  tmux.Keys("3");
  tmux.Enter();
  rows = WaitForRows(tmux, 10, [](const std::vector<std::string>& rows) { return rows.size() >= 5; });
  EXPECT_EQ(rows, (std::vector<std::string>{"Enter N =  5", "12345", "Enter N =  3", "123", ""}));
}

// The window is the one of the start-up: in a pane made wider afterwards
// the rows still break at the window's right edge; in one made narrower
// the terminal folds each longer row onto the next line.  Either way every
// digit shows, in order.
TEST(WindowEdges, AResizedPaneKeepsTheWindowOfTheStartUp) {
  if (!Tmux::Available()) GTEST_SKIP() << "tmux is not installed";
  struct Case {
    int cols;  // of the pane once the program runs; it starts at 40
    int n;
  };
  for (const Case& c : {Case{60, 30}, Case{60, 200}, Case{30, 30}, Case{30, 200}}) {
    SCOPED_TRACE(std::to_string(c.cols) + " columns, N = " + std::to_string(c.n));
    Tmux tmux;
    ASSERT_TRUE(tmux.Start(10, 40, "exec " + ptytest::BinPath("naturals")));
    WaitForRows(tmux, 0, [](const std::vector<std::string>& rows) {
      return !rows.empty() && rows[0] == "Enter N =";
    });
    ASSERT_TRUE(tmux.Resize(10, c.cols));
    tmux.Keys(std::to_string(c.n));
    tmux.Enter();
    std::string digits;
    for (int i = 1; i <= c.n; ++i) digits += std::to_string(i);
    const std::string prompt = "Enter N =  " + std::to_string(c.n);
    // The rows after the prompt's, up to the first empty one.
    const auto shown = [&](const std::vector<std::string>& rows) {
      std::vector<std::string> after;
      size_t at = 0;
      while (at < rows.size() && rows[at] != prompt) ++at;
      for (++at; at < rows.size() && !rows[at].empty(); ++at) after.push_back(rows[at]);
      return after;
    };
    const auto joined = [](const std::vector<std::string>& rows) {
      std::string all;
      for (const std::string& row : rows) all += row;
      return all;
    };
    const std::vector<std::string> rows = shown(WaitForRows(tmux, 100, [&](const std::vector<std::string>& rows) {
      return joined(shown(rows)).size() >= digits.size();
    }));
    EXPECT_EQ(joined(rows), digits);
    ASSERT_FALSE(rows.empty());
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
      SCOPED_TRACE("row " + std::to_string(i));
      if (c.cols > 40) {
        EXPECT_EQ(rows[i].size(), 40u) << "the rows break at the window's edge";
      } else {
        EXPECT_LE(rows[i].size(), static_cast<size_t>(c.cols));
      }
    }
  }
}

}  // namespace
}  // namespace programs_test
