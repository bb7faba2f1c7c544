// A terminal with the kitty keyboard protocol, in a pseudo-terminal: the
// program finds it, pushes its flags, takes keys in the protocol's form
// (releases, left and right modifiers, the keypad apart), and pops the
// flags on every way out.  A terminal without it gets the legacy keys.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "pty_screen.h"

namespace ptytest {
namespace {

// What such a terminal sends: CSI code ; mods[:event] u.
constexpr int Press = 1, Release = 3;
constexpr int NoMods = 1, AltMod = 3, CtrlMod = 5;
constexpr int LeftAlt = 57443, RightAlt = 57449, KeypadZero = 57399, KeypadSlash = 57410,
              KeypadEnter = 57414;

std::string Kitty(int code, int mods = NoMods, int event = Press) {
  std::string s = "\x1b[" + std::to_string(code);
  if (mods != NoMods || event != Press) s += ";" + std::to_string(mods);
  if (event != Press) s += ":" + std::to_string(event);
  return s + "u";
}

// A key pressed and released.
std::string Tap(int code, int mods = NoMods) { return Kitty(code, mods) + Kitty(code, mods, Release); }

// Alt held (left or right), digits typed on the keypad, Alt released.
std::string AltKeypad(const std::string& digits, int alt = LeftAlt) {
  std::string s = Kitty(alt, AltMod);
  for (char d : digits) s += Tap(KeypadZero + (d - '0'), AltMod);
  return s + Kitty(alt, NoMods, Release);
}

std::string Text(const std::string& text) {
  std::string s;
  for (char c : text) s += Tap(static_cast<unsigned char>(c));
  return s;
}

const std::string Enter = Tap(13);
const std::string Backspace = Tap(127);

void StartKitty(PtyScreen& screen, const std::string& path, std::vector<std::string> args = {}) {
  Options options;
  options.kittyKeyboard = true;
  options.args = std::move(args);
  ASSERT_TRUE(screen.Start(path, options)) << screen.Error();
}

void ExpectPopped(const PtyScreen& screen) {
  EXPECT_EQ(screen.KeyboardRequests(), (std::vector<std::string>{">27", "<"}));
  EXPECT_EQ(screen.KeyboardFlags(), 0);
}

TEST(KittyTerminal, AltWithKeypadDigitsTypesTheCharacterOfThatCode) {
  PtyScreen screen;
  StartKitty(screen, BinPath("perimeter"));
  ASSERT_TRUE(screen.WaitForText("Enter width ="));
  EXPECT_EQ(screen.KeyboardQueries(), 1);
  EXPECT_EQ(screen.KeyboardFlags(), 27) << "disambiguate, event types, all keys, text";

  screen.Send(AltKeypad("65"));
  ASSERT_TRUE(screen.WaitForText("Enter width =  A")) << screen.Text();
  // 256 is 0 modulo 256: no key at all.  Then the same with right Alt.
  screen.Send(AltKeypad("256"));
  screen.Send(AltKeypad("66", RightAlt));
  ASSERT_TRUE(screen.WaitForText("Enter width =  AB")) << screen.Text();
  screen.Send(Backspace + Backspace);
  ASSERT_TRUE(screen.WaitFor([&] { return screen.Row(0) == "Enter width ="; })) << screen.Text();

  // Keypad digits without Alt are typed; keypad Enter ends the line.
  screen.Send(Tap(KeypadZero + 4) + Tap(KeypadZero + 2) + Tap(KeypadEnter));
  ASSERT_TRUE(screen.WaitForText("Enter height =")) << screen.Text();
  EXPECT_EQ(screen.Row(0), "Enter width =  42");
  screen.Send(Text("1") + Enter);
  ASSERT_TRUE(screen.WaitForText("Perimeter = 86")) << screen.Text();

  // A release at the pause is no key; the press of a modifier key neither.
  screen.Send(Kitty(97, NoMods, Release) + Tap(57441, 2));
  screen.Settle();
  EXPECT_EQ(screen.Row(3), "") << "still at the pause";
  screen.Send(Tap(' '));
  ASSERT_TRUE(screen.WaitFor([&] { return screen.Row(3) == "Enter width ="; })) << screen.Text();

  // Keypad slash is "/" in the line; the number is bad: a run-time error
  // ends the program, and the flags are popped.
  screen.Send(Tap(KeypadSlash));
  ASSERT_TRUE(screen.WaitForText("Enter width =  /")) << screen.Text();
  screen.Send(Enter);
  ASSERT_TRUE(screen.WaitForExit());
  EXPECT_EQ(screen.ExitCode(), 106);
  ExpectPopped(screen);
}

TEST(KittyTerminal, CtrlEnterAndShiftEnterInTheLine) {
  PtyScreen screen;
  StartKitty(screen, BinPath("perimeter"));
  ASSERT_TRUE(screen.WaitForText("Enter width ="));
  // Shift+Enter ends the line as Enter does; Ctrl+Enter is a line feed,
  // which the line keeps and whose echo moves one row down.
  screen.Send(Text("7") + Tap(13, 2));
  ASSERT_TRUE(screen.WaitForText("Enter height =")) << screen.Text();
  screen.Send(Text("3") + Tap(13, CtrlMod));
  ASSERT_TRUE(screen.WaitFor([&] { return screen.Cursor().row == 2; })) << screen.Text();
  EXPECT_EQ(screen.Text().find("Perimeter"), std::string::npos);
  screen.Send(Enter);
  ASSERT_TRUE(screen.WaitForText("Perimeter = 20")) << screen.Text();
  screen.Kill(SIGTERM);
  ASSERT_TRUE(screen.WaitForExit());
  ExpectPopped(screen);
}

struct Way {
  const char* what;
  std::function<void(PtyScreen&)> leave;
  int exitCode;
  int signal;
};

TEST(KittyTerminal, EveryWayOutPopsTheFlags) {
  const std::vector<Way> ways = {
      {"normal exit", [](PtyScreen& s) { s.Send(Tap('x')); }, 5, -1},
      {"Ctrl+C sent as a protocol key", [](PtyScreen& s) { s.Send(Kitty('c', CtrlMod)); }, -1, SIGINT},
      {"SIGTERM", [](PtyScreen& s) { s.Kill(SIGTERM); }, -1, SIGTERM},
      {"SIGHUP", [](PtyScreen& s) { s.Kill(SIGHUP); }, -1, SIGHUP},
      {"SIGQUIT", [](PtyScreen& s) { s.Kill(SIGQUIT); }, -1, SIGQUIT},
      {"fatal fault", [](PtyScreen& s) { s.Send(Tap('f')); }, -1, SIGSEGV},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    PtyScreen screen;
    StartKitty(screen, TestBinPath("console_probe"), {"wait"});
    ASSERT_TRUE(screen.WaitForText("ready"));
    EXPECT_EQ(screen.KeyboardFlags(), 27);
    way.leave(screen);
    ASSERT_TRUE(screen.WaitForExit());
    EXPECT_EQ(screen.ExitCode(), way.exitCode);
    EXPECT_EQ(screen.TermSignal(), way.signal);
    ExpectPopped(screen);
  }
}

TEST(KittyTerminal, CtrlCEndsAProgramThatDrawsWithoutAskingForKeys) {
  for (bool kitty : {true, false}) {
    SCOPED_TRACE(kitty ? "the protocol's Ctrl+C" : "the terminal's interrupt character");
    PtyScreen screen;
    Options options;
    options.kittyKeyboard = kitty;
    ASSERT_TRUE(screen.Start(TestBinPath("drawing_probe"), options)) << screen.Error();
    ASSERT_TRUE(screen.WaitForText("drawing"));
    screen.Send(kitty ? Kitty('c', CtrlMod) : keys::CtrlC);
    ASSERT_TRUE(screen.WaitForExit());
    EXPECT_EQ(screen.TermSignal(), SIGINT);
    if (kitty) ExpectPopped(screen);
  }
}

TEST(KittyTerminal, AStopPopsTheFlagsAndTheContinuePushesThemAgain) {
  PtyScreen screen;
  StartKitty(screen, TestBinPath("console_probe"), {"wait"});
  ASSERT_TRUE(screen.WaitForText("ready"));
  screen.Kill(SIGTSTP);
  ASSERT_TRUE(screen.WaitFor([&] { return screen.Stopped(); }));
  screen.Settle();
  EXPECT_EQ(screen.KeyboardFlags(), 0);
  screen.Kill(SIGCONT);
  ASSERT_TRUE(screen.WaitFor([&] { return screen.KeyboardFlags() == 27; }));
  screen.Send(Tap('x'));
  ASSERT_TRUE(screen.WaitForExit());
  EXPECT_EQ(screen.KeyboardRequests(), (std::vector<std::string>{">27", "<", ">27", "<"}));
  EXPECT_EQ(screen.KeyboardFlags(), 0);
}

TEST(KittyTerminal, WithoutTheAnswerNothingChanges) {
  // libvterm asked, answering only DA1: no flags pushed, legacy keys.
  PtyScreen screen;
  ASSERT_TRUE(screen.Start(BinPath("perimeter"))) << screen.Error();
  ASSERT_TRUE(screen.WaitForText("Enter width ="));
  EXPECT_EQ(screen.KeyboardQueries(), 1);
  screen.Send("12" + std::string(keys::KeypadEnter));
  ASSERT_TRUE(screen.WaitForText("Enter height =")) << screen.Text();
  screen.Send("3\r");
  ASSERT_TRUE(screen.WaitForText("Perimeter = 30")) << screen.Text();
  screen.Send(keys::CtrlC);
  ASSERT_TRUE(screen.WaitForExit());
  EXPECT_EQ(screen.TermSignal(), SIGINT);
  EXPECT_TRUE(screen.KeyboardRequests().empty());
}

TEST(KittyTerminal, TheKeyboardIsAskedOnlyWhereTheKeysComeFromTheTerminal) {
  {
    SCOPED_TRACE("output redirected: keys in the protocol's form, the echo in the pipe");
    PtyScreen screen;
    Options options;
    options.kittyKeyboard = true;
    options.stdoutTo = Stream::Pipe;
    ASSERT_TRUE(screen.Start(BinPath("perimeter"), options)) << screen.Error();
    ASSERT_TRUE(screen.WaitFor([&] { return screen.KeyboardFlags() == 27; }));
    screen.Send(AltKeypad("65") + Enter);
    ASSERT_TRUE(screen.WaitForExit());
    EXPECT_EQ(screen.ExitCode(), 106);
    EXPECT_EQ(screen.StdoutBytes().rfind("Enter width =  A\r\n", 0), 0u) << screen.StdoutBytes();
    ExpectPopped(screen);
  }
  {
    SCOPED_TRACE("input redirected: no keyboard query, nothing pushed");
    PtyScreen screen;
    Options options;
    options.kittyKeyboard = true;
    options.stdinFrom = Stream::Pipe;
    ASSERT_TRUE(screen.Start(BinPath("perimeter"), options)) << screen.Error();
    ASSERT_TRUE(screen.WaitForText("Enter width ="));
    screen.SendStdin("5\n3\n");
    ASSERT_TRUE(screen.WaitForText("Perimeter = 16")) << screen.Text();
    screen.CloseStdin();
    ASSERT_TRUE(screen.WaitForExit());
    EXPECT_EQ(screen.KeyboardQueries(), 0);
    EXPECT_TRUE(screen.KeyboardRequests().empty());
  }
}

// A program in a pane of a tmux server of its own (tmux answers DA1 but not
// the keyboard protocol's query).  The program runs under a time limit, so
// the server ends by itself even if the test does not get to end it.
class TmuxPane {
 public:
  explicit TmuxPane(const std::string& program)
      : socket_("rtl-kitty-" + std::to_string(getpid())) {
    Tmux({"-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "24", "timeout -k 1 60 " + program});
  }
  ~TmuxPane() { Tmux({"kill-server"}); }

  std::string Screen() { return Tmux({"capture-pane", "-p"}); }
  bool WaitForText(const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // Keys as send-keys takes them, separated by blanks ("-l 12", "M-KP6 M-KP5").
  void Keys(const std::string& keys) {
    std::vector<std::string> arguments{"send-keys"};
    std::istringstream words(keys);
    for (std::string word; words >> word;) arguments.push_back(word);
    Tmux(arguments);
  }

 private:
  std::string Tmux(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"tmux", "-L", socket_};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return testsupport::Run({.argv = argv, .deadline = testsupport::Seconds(10), .keepErrors = false}).output;
  }
  std::string socket_;
};

TEST(KittyTerminal, InTmuxTheLegacyKeysWorkAsBefore) {
  if (testsupport::FindProgram("tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  TmuxPane pane(BinPath("perimeter"));
  ASSERT_TRUE(pane.WaitForText("Enter width =")) << pane.Screen();
  pane.Keys("-l 12");
  pane.Keys("KPEnter");
  ASSERT_TRUE(pane.WaitForText("Enter height =")) << pane.Screen();
  pane.Keys("-l 3");
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitForText("Perimeter = 30")) << pane.Screen();
  // Alt with keypad digits cannot be told apart here: tmux sends Alt and
  // the digit, which is Alt with a top-row key, no character in the line.
  pane.Keys("Space");
  ASSERT_TRUE(pane.WaitForText("Perimeter = 30\nEnter width =")) << pane.Screen();
  pane.Keys("M-KP6 M-KP5");
  pane.Keys("-l 7");
  ASSERT_TRUE(pane.WaitForText("Enter width =  7")) << pane.Screen();
}

}  // namespace
}  // namespace ptytest
