// Keys typed at a real pseudo-terminal reach the program as key events: the
// raw mode lets every key through (flow control, suspend, quit and literal
// next are keys), the decoder gets the bytes as the terminal delivers them.
#include <gtest/gtest.h>

#include "pty_screen.h"

namespace ptytest {
namespace {

struct Typed {
  const char* what;
  std::string bytes;
  const char* event;  // vk scan char state, as the probe shows it
};

void ExpectKeys(PtyScreen& screen, const std::vector<Typed>& keys, bool slowly = false) {
  // Keys typed before the program takes the terminal would meet the line
  // discipline's editing; the cursor query comes once raw input is on.
  ASSERT_TRUE(screen.WaitFor([&] { return screen.CursorQueries() == 1; }));
  for (size_t i = 0; i < keys.size(); ++i) {
    const int row = static_cast<int>(i % 24);
    if (slowly) {
      screen.SendSlowly(keys[i].bytes);
    } else {
      screen.Send(keys[i].bytes);
    }
    EXPECT_TRUE(screen.WaitFor([&] { return screen.Row(row) == keys[i].event; }))
        << keys[i].what << ": " << screen.Row(row);
  }
}

TEST(TerminalInput, EveryKeyArrivesAsItsEvent) {
  PtyScreen screen;
  Options options;
  options.args = {"keys"};
  ASSERT_TRUE(screen.Start(TestBinPath("console_probe"), options)) << screen.Error();
  ExpectKeys(screen, {
                         {"a", "a", "41 1e 61 0000"},
                         {"Enter", "\r", "0d 1c 0d 0000"},
                         {"Ctrl+J", "\n", "4a 24 0a 0008"},
                         {"Backspace", "\x7f", "08 0e 08 0000"},
                         {"Ctrl+Backspace", "\b", "08 0e 7f 0008"},
                         {"Ctrl+S", "\x13", "53 1f 13 0008"},
                         {"Ctrl+Q", "\x11", "51 10 11 0008"},
                         {"Ctrl+Z", "\x1a", "5a 2c 1a 0008"},
                         {"Ctrl+Backslash", "\x1c", "dc 2b 1c 0008"},
                         {"Ctrl+V", "\x16", "56 2f 16 0008"},
                         {"Ctrl+O", "\x0f", "4f 18 0f 0008"},
                         {"lone Escape", "\x1b", "1b 01 1b 0000"},
                         {"Alt+x", "\x1bx", "58 2d 78 0002"},
                         {"Up", "\x1b[A", "26 48 00 0100"},
                         {"Ctrl+Right", "\x1b[1;5C", "27 4d 00 0108"},
                         {"F1", "\x1bOP", "70 3b 00 0000"},
                         {"Alt+Delete", "\x1b[3;3~", "2e 53 00 0102"},
                         {"keypad Enter", "\x1bOM", "0d 1c 0d 0100"},
                         {"e acute", "\xc3\xa9", "00 00 e9 0000"},
                     });
  screen.Send("q");
  ASSERT_TRUE(screen.WaitForExit());
  EXPECT_EQ(screen.ExitCode(), 0);
}

TEST(TerminalInput, SequencesSplitAcrossReadsStillDecode) {
  PtyScreen screen;
  Options options;
  options.args = {"keys"};
  ASSERT_TRUE(screen.Start(TestBinPath("console_probe"), options)) << screen.Error();
  ExpectKeys(screen,
             {
                 {"Up", "\x1b[A", "26 48 00 0100"},
                 {"Shift+F5", "\x1b[15;2~", "74 3f 00 0010"},
                 {"Alt+Up", "\x1b\x1b[A", "26 48 00 0102"},
                 {"euro sign", "\xe2\x82\xac", "00 00 80 0000"},
             },
             true);
  screen.Send("q");
  ASSERT_TRUE(screen.WaitForExit());
}

TEST(TerminalInput, TheTerminalsEraseCharacterIsBackspace) {
  PtyScreen screen;
  Options options;
  options.args = {"keys"};
  options.eraseCharacter = 0x08;
  ASSERT_TRUE(screen.Start(TestBinPath("console_probe"), options)) << screen.Error();
  ExpectKeys(screen, {
                         {"Backspace (BS)", "\b", "08 0e 08 0000"},
                         {"Ctrl+Backspace (DEL)", "\x7f", "08 0e 7f 0008"},
                     });
  screen.Send("q");
  ASSERT_TRUE(screen.WaitForExit());
}

TEST(TerminalInput, KeysPastedWhileTheStartUpWaitsForTheAnswersAreAllTaken) {
  // A paste (or a script's keys) that reaches the terminal before its
  // answers, more keys than the queue holds: nothing reads the queue until
  // the start-up is over, and none of them may be dropped.
  struct Case {
    const char* what;
    bool answers;  // late; otherwise none at all
  };
  for (const Case& c : {Case{"answers 200 ms late", true}, Case{"a terminal that answers nothing", false}}) {
    SCOPED_TRACE(c.what);
    PtyScreen screen;
    Options options;
    options.answerQueries = c.answers;
    options.lateAnswers = 200ms;
    ASSERT_TRUE(screen.Start(BinPath("perimeter"), options)) << screen.Error();
    ASSERT_TRUE(screen.WaitFor([&] { return screen.DeviceQueries() == 1; }));
    constexpr int Passes = 60;  // 300 keys
    std::string paste;
    for (int i = 0; i < Passes; ++i) paste += "1\r1\rk";
    screen.Send(paste);
    const auto results = [&] {
      int n = 0;
      for (size_t at = 0; (at = screen.Transcript().find("Perimeter = 4", at)) != std::string::npos; ++at) ++n;
      return n;
    };
    EXPECT_TRUE(screen.WaitFor([&] { return results() == Passes; }, 10s)) << results() << " passes";
    screen.Settle(300ms);
    EXPECT_EQ(results(), Passes);
    EXPECT_EQ(screen.Row(screen.Cursor().row), "Enter width =") << "an answer was taken as keys";
  }
}

}  // namespace
}  // namespace ptytest
