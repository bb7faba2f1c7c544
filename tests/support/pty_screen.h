// A pseudo-terminal with a real terminal emulator (libvterm) behind it, for
// tests that run a built executable the way a user sees it.
//
//   ptytest::PtyScreen screen;                 // 80 x 24
//   ASSERT_TRUE(screen.Start(BinPath("perimeter")));
//   ASSERT_TRUE(screen.WaitForText("Enter width =  "));
//   screen.Send("5" + std::string(ptytest::keys::Enter));
//   EXPECT_EQ(screen.Row(0), "Enter width =  5");
//   screen.Send(ptytest::keys::CtrlC);
//   ASSERT_TRUE(screen.WaitForExit());
//   EXPECT_EQ(screen.TermSignal(), SIGINT);
//
// The child runs in its own session with the pty slave as its controlling
// terminal and as standard input, output and error (each may be redirected,
// see Options).  Everything it writes is fed into the emulator; the queries
// a real terminal answers (cursor position report CSI 6n, primary device
// attributes CSI c) are answered from the emulator's state, unless the test
// asks for a silent terminal.  The kitty keyboard query CSI ?u gets no
// answer, as from a terminal that lacks the protocol, unless the test asks
// for a terminal with it (Options::kittyKeyboard): then it is answered with
// the flags in force, before the DA1 answer that follows it, and the
// pushes and pops of the flags are recorded.
//
// Rows and columns are 0-based everywhere in this API, as in libvterm.
// Every wait has a deadline; the destructor kills and reaps the child.
#pragma once

#include <termios.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace ptytest {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;

// The byte sequences an xterm-like terminal sends for named keys (normal
// cursor-key mode; the application-mode forms are the SS3 variants).
namespace keys {
inline constexpr const char* Enter = "\r";
inline constexpr const char* CtrlJ = "\n";
inline constexpr const char* Tab = "\t";
inline constexpr const char* ShiftTab = "\x1b[Z";
inline constexpr const char* Backspace = "\x7f";  // DEL, the usual erase character
inline constexpr const char* CtrlH = "\x08";
inline constexpr const char* Escape = "\x1b";
inline constexpr const char* CtrlC = "\x03";
inline constexpr const char* CtrlY = "\x19";
inline constexpr const char* CtrlZ = "\x1a";
inline constexpr const char* CtrlBackslash = "\x1c";
inline constexpr const char* Up = "\x1b[A";
inline constexpr const char* Down = "\x1b[B";
inline constexpr const char* Right = "\x1b[C";
inline constexpr const char* Left = "\x1b[D";
inline constexpr const char* AppUp = "\x1bOA";
inline constexpr const char* AppDown = "\x1bOB";
inline constexpr const char* AppRight = "\x1bOC";
inline constexpr const char* AppLeft = "\x1bOD";
inline constexpr const char* Home = "\x1b[H";
inline constexpr const char* End = "\x1b[F";
inline constexpr const char* Insert = "\x1b[2~";
inline constexpr const char* Delete = "\x1b[3~";
inline constexpr const char* PageUp = "\x1b[5~";
inline constexpr const char* PageDown = "\x1b[6~";
inline constexpr const char* F1 = "\x1bOP";
inline constexpr const char* F2 = "\x1bOQ";
inline constexpr const char* F3 = "\x1bOR";
inline constexpr const char* F4 = "\x1bOS";
inline constexpr const char* F5 = "\x1b[15~";
inline constexpr const char* F6 = "\x1b[17~";
inline constexpr const char* F7 = "\x1b[18~";
inline constexpr const char* F8 = "\x1b[19~";
inline constexpr const char* F9 = "\x1b[20~";
inline constexpr const char* F10 = "\x1b[21~";
inline constexpr const char* F11 = "\x1b[23~";
inline constexpr const char* F12 = "\x1b[24~";
inline constexpr const char* KeypadEnter = "\x1bOM";  // application keypad
inline constexpr const char* KeypadSlash = "\x1bOo";  // application keypad
inline constexpr const char* AltA = "\x1b" "a";
}  // namespace keys

// Colour of a cell: the terminal's default, one of the 256 indexed colours
// (0-15 are the ANSI colours, 8-15 the bright ones), or direct RGB.
struct Colour {
  enum Kind { Default, Indexed, Rgb } kind = Default;
  int index = -1;  // for Indexed
  int rgb = 0;     // 0xRRGGBB for Rgb
  bool operator==(const Colour&) const = default;
  static Colour Of(int index) { return Colour{Indexed, index, 0}; }
};

struct Cell {
  std::string text;  // UTF-8; "" for an empty cell
  Colour fg;
  Colour bg;
  bool bold = false;
  bool reverse = false;
};

struct Position {
  int row = 0;
  int col = 0;
  bool operator==(const Position&) const = default;
};

enum class Stream {
  Pty,      // the pty slave (default)
  Pipe,     // stdin: a pipe the test writes with SendStdin/CloseStdin;
            // stdout: a pipe whose bytes StdoutBytes() collects
  DevNull,  // /dev/null
  // stdout only:
  PtyWriteOnly,  // the terminal opened write-only, as `> /dev/tty` does
  DevFull,       // /dev/full: every write fails with "no space"
  Closed,        // no descriptor at all (`1>&-`)
};

struct Options {
  int rows = 24;
  int cols = 80;
  // Where the terminal's cursor stands when the child starts (what its
  // CSI 6n query is answered with); lines above it are filled with
  // Prefill, if given, as if a shell had written them.
  Position cursor{0, 0};
  std::vector<std::string> prefill;
  // What a shell wrote last, fed to the emulator at that cursor (a full row
  // leaves the terminal waiting to wrap, as a shell's output may).
  std::string writtenBefore;
  bool answerQueries = true;  // false: a terminal that answers nothing
  bool kittyKeyboard = false;  // answer CSI ?u as a terminal with the kitty keyboard protocol
  // When above 0: each DA1 answer goes out that long after its query (the
  // other answers at once), as from a busy terminal or a slow link.
  Millis lateDeviceAttributes{0};
  // When above 0: every answer (cursor report, keyboard flags, DA1) goes
  // out that long after its query.
  Millis lateAnswers{0};
  bool answerTwice = false;  // each answer is sent twice in a row
  Millis repeatAfter{0};     // with answerTwice: the second that long after the first
  int eraseCharacter = -1;    // the slave's VERASE when >= 0 (default DEL)
  Stream stdinFrom = Stream::Pty;
  Stream stdoutTo = Stream::Pty;
  std::vector<std::string> args;  // argv[1...]
  bool ignoreHangup = false;      // start with SIGHUP ignored, as under nohup
  // Start with SIGINT and SIGQUIT ignored, as a shell without job control
  // starts a background job.
  bool ignoreInterrupts = false;
  int openFiles = -1;             // when >= 0: the child's limit of open files (ulimit -n)
  // The child's standard output made non-blocking (O_NONBLOCK on its open
  // file), as another program sharing it may do.
  bool nonBlockingOutput = false;
  // The terminal type the child is told (TERM); std::nullopt: TERM unset.
  std::optional<std::string> term = std::string("xterm-256color");
  // Further variables of the child's environment ("NAME=value").
  std::vector<std::string> environment;
};

class PtyScreen {
 public:
  PtyScreen();
  ~PtyScreen();
  PtyScreen(const PtyScreen&) = delete;
  PtyScreen& operator=(const PtyScreen&) = delete;

  // Starts the executable; false (with a message in Error()) if it cannot.
  bool Start(const std::string& path, const Options& options = {});

  // Bytes typed at the terminal.  Keys may be sent a byte at a time with
  // SendSlowly, as a slow link delivers them: each byte goes as soon as the
  // program has read the one before (or after `gap` at most), so each is a
  // read of its own, while the pause stays short of the time after which a
  // lone ESC counts as the Escape key.
  void Send(std::string_view bytes);
  void SendSlowly(std::string_view bytes, Millis gap = 1000ms);
  // With Stream::Pipe on stdin.
  void SendStdin(std::string_view bytes);
  void CloseStdin();

  // Reads the child's output into the emulator until the predicate holds,
  // the deadline passes (false) or the child has exited and its output is
  // used up.  WaitForText looks in Text(), whose rows have their trailing
  // blanks removed: wait for "Enter width =", then check Cursor().
  bool WaitFor(const std::function<bool()>& done, Millis deadline = 5000ms);
  bool WaitForText(std::string_view text, Millis deadline = 5000ms);
  // Waits for the child to end (and reads all it wrote before).
  bool WaitForExit(Millis deadline = 5000ms);
  // Reads output until nothing has come for `quiet`, or `deadline`.
  void Settle(Millis quiet = 150ms, Millis deadline = 3000ms);
  // Waits for the child to end without reading anything it writes (a
  // reader that has stopped reading).
  bool WaitForExitUnread(Millis deadline = 5000ms);
  // Types `bytes` again and again, reading the output, until the child
  // ends or stops, or `deadline` passes: keys typed while it exits.
  void TypeUntilExit(std::string_view bytes, Millis deadline = 5000ms);
  // Stops or restarts the terminal's output (tcflow TCOOFF / TCOON), as
  // Ctrl+S does with flow control on.
  void StopOutput(bool stop);
  // With Stream::Pipe on stdout: the reader goes away.
  void CloseStdout();
  // Bytes waiting in the terminal's input queue, unread by anyone: what a
  // shell would read next.
  int PendingInput() const;

  // The screen as the emulator shows it.
  std::string Row(int row) const;  // UTF-8, trailing blanks removed
  std::string Text() const;        // all rows joined with '\n'
  Cell CellAt(int row, int col) const;
  Position Cursor() const;
  bool CursorVisible() const { return cursorVisible_; }
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  // Lines that scrolled off the top into the scrollback, oldest first.
  const std::vector<std::string>& Scrollback() const { return scrollback_; }

  // Every byte the child wrote to the terminal, in order.
  const std::string& Transcript() const { return transcript_; }
  // With Stream::Pipe on stdout: what arrived there (read until exit).
  const std::string& StdoutBytes() const { return stdoutBytes_; }
  // Last DECSET (true) / DECRST (false) seen for a private mode number
  // (7 autowrap, 1 cursor keys, 25 cursor, 1036 meta sends ESC); absent
  // when never set.  Keypad application mode (ESC =, ESC >) is mode -1.
  std::map<int, bool> PrivateModes() const { return modes_; }
  // How many times the child asked for the cursor position / DA1.
  int CursorQueries() const { return cursorQueries_; }
  int DeviceQueries() const { return deviceQueries_; }
  // Answers held back by Options::lateDeviceAttributes or lateAnswers,
  // not sent yet.
  int HeldAnswers() const { return static_cast<int>(heldAnswers_.size()); }
  // Kitty keyboard protocol: how many times the child asked for the flags
  // (CSI ? u), every push (CSI > flags u), pop (CSI < n u) and set
  // (CSI = flags ; mode u) in order as its parameters (">27", "<"), and the
  // flags in force now (the top of the stack; 0 when it is empty).
  int KeyboardQueries() const { return keyboardQueries_; }
  const std::vector<std::string>& KeyboardRequests() const { return keyboardRequests_; }
  int KeyboardFlags() const { return keyboardStack_.empty() ? 0 : keyboardStack_.back(); }

  // Bytes fed into the emulator as if written by someone else (a shell
  // after the program ended), to see how the terminal behaves now.
  void FeedEmulator(std::string_view bytes);
  // Bytes written to the terminal's slave side by another program after
  // this one ended (a shell's prompt): they pass the line discipline, which
  // first puts out the echo of whatever input arrived meanwhile.
  void WriteAsShell(std::string_view bytes);

  // Termios of the pty slave: as set up before the start, and now.
  const termios& InitialTermios() const { return initialTermios_; }
  termios CurrentTermios() const;

  // After WaitForExit: the exit status, or the signal that ended the child
  // (-1 when it did not end that way).
  bool Exited() const { return exited_; }
  int ExitCode() const;
  int TermSignal() const;
  pid_t Pid() const { return pid_; }
  // Whether the child is stopped (by SIGSTOP, SIGTSTP), from /proc.
  bool Stopped() const;
  // Processor time the child has used so far (user + system, in clock
  // ticks of 1/100 s), from /proc; -1 when it cannot be read.
  long CpuTicks() const;
  void Kill(int signal);
  // Closes the terminal's master side: the terminal is gone, as when its
  // window is closed.  The screen stays as it was.
  void Hangup();

  const std::string& Error() const { return error_; }

 private:
  bool Pump(int timeoutMs);
  void SendDueAnswers();
  void Answer(std::string_view answer, Millis late);
  void Absorb(const char* bytes, size_t count);
  void ScanQueries(const char* bytes, size_t count);
  void KeyboardRequest(const std::string& params);
  void ReapIfDone();
  static int PushLine(int cols, const void* cells, void* user);
  static int SetTermProp(int prop, void* value, void* user);
  static void Output(const char* bytes, size_t count, void* user);

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int rows_ = 24;
  int cols_ = 80;
  int master_ = -1;
  int slave_ = -1;  // kept open so termios stays readable after the exit
  int stdinPipe_ = -1;
  int stdoutPipe_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = 0;
  bool answerQueries_ = true;
  bool cursorVisible_ = true;
  termios initialTermios_{};
  std::string transcript_;
  std::string stdoutBytes_;
  std::string scan_;  // unfinished escape sequence between reads
  std::vector<std::string> scrollback_;
  std::map<int, bool> modes_;
  int cursorQueries_ = 0;
  int deviceQueries_ = 0;
  bool kittyKeyboard_ = false;
  Millis lateDeviceAttributes_{0};
  Millis lateAnswers_{0};
  bool answerTwice_ = false;
  Millis repeatAfter_{0};
  // Answers held back, with when they go out.
  std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> heldAnswers_;
  int keyboardQueries_ = 0;
  std::vector<std::string> keyboardRequests_;
  std::vector<int> keyboardStack_;
  std::string error_;
};

// Paths of built executables: RTL_BIN_DIR (the programs) and
// RTL_TEST_BIN_DIR (test helpers), as ctest sets them.
std::string BinPath(const std::string& name);
std::string TestBinPath(const std::string& name);

// Text with the escape sequences taken out (CSI, SS3, other ESC pairs):
// what a transcript shows apart from the terminal's modes and moves.
std::string WithoutControlSequences(const std::string& text);

// A compact name for a termios difference, for test messages ("" if equal
// in the flags, control characters and speeds that a program may change).
std::string TermiosDifference(const termios& a, const termios& b);

}  // namespace ptytest
