/*
 * Runs a program on a pseudo-terminal and plays the terminal for it: output read from the master
 * is kept as a transcript, scanned for queries and modes, and fed to a libvterm screen, whose
 * answers go back as the program's input. Start must come first, as it builds the emulator, the
 * terminal and the child. No thread works in the background, so output is taken in and delayed
 * answers leave while Pump runs, which the waiting methods call repeatedly. Those methods also
 * reap the child; pid_, exited_ and status_ then decide whether it may still be signalled and what
 * its end was.
 */
#include "pty_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "write_all.h"

namespace ptytest {
namespace {

using testsupport::WriteAll;

using Clock = std::chrono::steady_clock;

// Encodes one code point in one to four bytes by its size. U+20AC takes the three-byte branch:
// 0xE0 | 2, 0x80 | 0x02 and 0x80 | 0x2C give E2 82 AC.
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A cell holds a base character and any combining marks, ended by 0 unless full. A cell nothing
// was written to gives "", which Row and PushLine turn into a blank.
std::string CellText(const VTermScreenCell& cell) {
  std::string text;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
    AppendUtf8(text, cell.chars[i]);
  }
  return text;
}

// The default is tested first because libvterm marks it by a flag beside an ordinary colour value,
// which would otherwise be reported. Red 255, green 128, blue 0 become 0xFF8000.
Colour ColourOf(const VTermColor& c, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return {};
  if (VTERM_COLOR_IS_INDEXED(&c)) return Colour::Of(c.indexed.idx);
  return Colour{Colour::Rgb, -1, (c.rgb.red << 16) | (c.rgb.green << 8) | c.rgb.blue};
}


}  // namespace

PtyScreen::PtyScreen() = default;

// SIGKILL cannot be caught and ends a stopped child too, so the wait that follows comes to an end.
// A child already reaped is left alone, since its pid may belong to another process by then.
PtyScreen::~PtyScreen() {
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
  }
  for (int fd : {master_, slave_, stdinPipe_, stdoutPipe_}) {
    if (fd >= 0) close(fd);
  }
  if (vt_ != nullptr) vterm_free(vt_);
}

// libvterm calls this with the bytes a terminal would send back. An answer of the form ESC [ ? ...
// c is the device attributes reply, which may have a delay of its own; with that at zero the
// general delay holds.
void PtyScreen::Output(const char* bytes, size_t count, void* user) {
  auto* self = static_cast<PtyScreen*>(user);
  if (self->answerQueries_ && self->master_ >= 0 && self->pid_ > 0) {
    const std::string_view answer(bytes, count);
    const bool deviceAttributes = answer.starts_with("\x1b[?") && answer.ends_with('c');
    self->Answer(answer, deviceAttributes && self->lateDeviceAttributes_.count() > 0
                             ? self->lateDeviceAttributes_
                             : self->lateAnswers_);
  }
}

// Sends at once or holds the answer for SendDueAnswers. With late 100 ms, answerTwice_ and
// repeatAfter_ 50 ms, the copies fall due after 100 and 150 ms.
void PtyScreen::Answer(std::string_view answer, Millis late) {
  for (int n = 0; n < (answerTwice_ ? 2 : 1); ++n) {
    const Millis delay = late + (n == 1 ? repeatAfter_ : Millis{0});
    if (delay.count() > 0) {
      // Held in the order they go out.
      const auto when = Clock::now() + delay;
      // Searching from the back and passing only later entries keeps the list sorted, with answers
      // due at the same moment in order of arrival.
      auto at = heldAnswers_.end();
      while (at != heldAnswers_.begin() && std::prev(at)->first > when) --at;
      heldAnswers_.emplace(at, when, std::string(answer));
    } else {
      WriteAll(master_, answer.data(), answer.size());
    }
  }
}

// The list is sorted by time, so looking at the front is enough. After a hangup, due answers are
// dropped unsent.
void PtyScreen::SendDueAnswers() {
  const auto now = Clock::now();
  while (!heldAnswers_.empty() && heldAnswers_.front().first <= now) {
    if (master_ >= 0) WriteAll(master_, heldAnswers_.front().second.data(), heldAnswers_.front().second.size());
    heldAnswers_.erase(heldAnswers_.begin());
  }
}

// Called for each line that scrolls off the top of the screen; blanks at its end are cut, as Row
// does, so both compare alike.
int PtyScreen::PushLine(int cols, const void* cells, void* user) {
  auto* self = static_cast<PtyScreen*>(user);
  const auto* line = static_cast<const VTermScreenCell*>(cells);
  std::string text;
  for (int i = 0; i < cols; ++i) {
    std::string t = CellText(line[i]);
    text += t.empty() ? " " : t;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  self->scrollback_.push_back(text);
  return 1;
}

int PtyScreen::SetTermProp(int prop, void* value, void* user) {
  auto* self = static_cast<PtyScreen*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) {
    self->cursorVisible_ = static_cast<VTermValue*>(value)->boolean != 0;
  }
  return 1;
}

// The emulator is filled before the child exists, so the child finds the screen as a shell would
// have left it. On false, the destructor still closes the terminal's two ends and frees the
// emulator.
bool PtyScreen::Start(const std::string& path, const Options& options) {
  rows_ = options.rows;
  cols_ = options.cols;
  answerQueries_ = options.answerQueries;
  kittyKeyboard_ = options.kittyKeyboard;
  lateDeviceAttributes_ = options.lateDeviceAttributes;
  lateAnswers_ = options.lateAnswers;
  answerTwice_ = options.answerTwice;
  repeatAfter_ = options.repeatAfter;

  vt_ = vterm_new(rows_, cols_);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  // Static because libvterm keeps the pointer rather than a copy. The slots go by position: the
  // fourth is the property callback and the seventh takes lines pushed to the scrollback.
  static const VTermScreenCallbacks callbacks = {
      nullptr,
      nullptr,
      nullptr,
      [](VTermProp prop, VTermValue* value, void* user) {
        return SetTermProp(static_cast<int>(prop), value, user);
      },
      nullptr,
      nullptr,
      [](int cols, const VTermScreenCell* cells, void* user) { return PushLine(cols, cells, user); },
      nullptr,
  };
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_reset(screen_, 1);
  vterm_output_set_callback(vt_, &PtyScreen::Output, this);

  // What a shell left on the screen, and where its cursor stands.
  for (size_t i = 0; i < options.prefill.size(); ++i) {
    std::string line = "\x1b[" + std::to_string(i + 1) + ";1H" + options.prefill[i];
    vterm_input_write(vt_, line.data(), line.size());
  }
  // The option counts from 0: row 4, column 0 becomes ESC [ 5 ; 1 H.
  std::string home = "\x1b[" + std::to_string(options.cursor.row + 1) + ";" +
                     std::to_string(options.cursor.col + 1) + "H";
  vterm_input_write(vt_, home.data(), home.size());
  vterm_input_write(vt_, options.writtenBefore.data(), options.writtenBefore.size());

  // Without this, writing to the stdin pipe of a child that has gone would end the test process
  // instead of returning an error. It holds for the whole process.
  signal(SIGPIPE, SIG_IGN);
  // O_NOCTTY keeps the terminal from becoming the test's own. With O_CLOEXEC the child does not
  // hold the master, which would stop Hangup from having any effect.
  master_ = open("/dev/ptmx", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    error_ = "cannot open a pseudo-terminal: " + std::string(strerror(errno));
    return false;
  }
  char slaveName[128];
  if (ptsname_r(master_, slaveName, sizeof slaveName) != 0) {
    error_ = "ptsname failed";
    return false;
  }
  // Held open by the harness as well, so the terminal outlives the child and its modes and input
  // queue can still be asked for.
  slave_ = open(slaveName, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) {
    error_ = "cannot open the pty slave";
    return false;
  }
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(cols_);
  // Set before the fork, so the child's first size query already sees it.
  ioctl(slave_, TIOCSWINSZ, &size);
  if (options.eraseCharacter >= 0) {
    termios t{};
    tcgetattr(slave_, &t);
    t.c_cc[VERASE] = static_cast<cc_t>(options.eraseCharacter);
    tcsetattr(slave_, TCSANOW, &t);
  }
  // Taken after the erase character is set and before the child runs: the state to compare with
  // once the child is done.
  tcgetattr(slave_, &initialTermios_);
  // Non-blocking, so the read loop in Pump ends when the terminal is empty instead of hanging
  // there.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

  int inPipe[2] = {-1, -1};
  int outPipe[2] = {-1, -1};
  // Close-on-exec matters for the pipe ends the child does not use: a child still holding the
  // write end of its own stdin would never see end of file.
  if (options.stdinFrom == Stream::Pipe && pipe2(inPipe, O_CLOEXEC) != 0) return false;
  if (options.stdoutTo == Stream::Pipe && pipe2(outPipe, O_CLOEXEC) != 0) return false;

  // Everything the child needs is prepared before fork: it only makes
  // system calls between fork and exec.
  std::vector<std::string> argStrings{path};
  argStrings.insert(argStrings.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  // These pointers lead into argStrings, which must not change or go away before execve; envp
  // relies on envStrings in the same way.
  for (auto& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  const bool ignoreHangup = options.ignoreHangup;
  const bool ignoreInterrupts = options.ignoreInterrupts;
  const int openFiles = options.openFiles;
  const bool nonBlockingOutput = options.nonBlockingOutput;
  const Stream in = options.stdinFrom;
  const Stream out = options.stdoutTo;
  // The test's own environment, but for what tells the terminal's type.
  std::vector<std::string> envStrings;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string variable = *e;
    // Both are taken out, so without options.term the child has no TERM at all unless
    // options.environment brings one.
    if (variable.rfind("TERM=", 0) != 0 && variable.rfind("INSIDE_EMACS=", 0) != 0) envStrings.push_back(variable);
  }
  if (options.term) envStrings.push_back("TERM=" + *options.term);
  envStrings.insert(envStrings.end(), options.environment.begin(), options.environment.end());
  std::vector<char*> envp;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) {
    error_ = "fork failed";
    return false;
  }
  if (pid_ == 0) {
    // A new session has no controlling terminal yet, which TIOCSCTTY below requires; this is what
    // makes the pty deliver hangups and keyboard signals to the child.
    setsid();
    int tty = open(slaveName, O_RDWR);
    if (tty < 0) _exit(126);
    ioctl(tty, TIOCSCTTY, 0);
    int devNull = open("/dev/null", O_RDWR);
    int inFd = in == Stream::Pty ? tty : in == Stream::Pipe ? inPipe[0] : devNull;
    int outFd = out == Stream::Pty            ? tty
                : out == Stream::Pipe         ? outPipe[1]
                : out == Stream::PtyWriteOnly ? open(slaveName, O_WRONLY)
                : out == Stream::DevFull      ? open("/dev/full", O_WRONLY)
                                              : devNull;
    // The copies made by dup2 do not carry close-on-exec, so 0, 1 and 2 survive execve while the
    // pipe ends themselves are closed by it.
    dup2(inFd, 0);
    dup2(outFd, 1);
    dup2(tty, 2);
    // tty and devNull are left out because they may serve more than one stream and are closed once
    // each below.
    if (outFd > 2 && outFd != tty && outFd != devNull) close(outFd);
    if (tty > 2) close(tty);
    if (devNull > 2) close(devNull);
    // Comes after the dup2 calls, which put /dev/null on 1 for this case; closing it starts the
    // program without any standard output.
    if (out == Stream::Closed) close(1);
    // The flag belongs to the open file, not the descriptor: with output on the pty, standard
    // error and a pty standard input become non-blocking too.
    if (nonBlockingOutput) fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_NONBLOCK);
    // The signal mask and ignored signals pass through execve, so what the test process set, such
    // as the ignored SIGPIPE, is undone here.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGCONT, SIGCHLD}) {
      signal(s, SIG_DFL);
    }
    // Must follow the loop above, which sets these signals back to their defaults.
    if (ignoreHangup) signal(SIGHUP, SIG_IGN);
    if (ignoreInterrupts) {
      signal(SIGINT, SIG_IGN);
      signal(SIGQUIT, SIG_IGN);
    }
    // Tests end children by SIGQUIT, SIGSEGV and the like: no core files.
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // Done last, as a low limit would make the opens above fail; descriptors already open are not
    // affected.
    if (openFiles >= 0) {
      rlimit files{static_cast<rlim_t>(openFiles), static_cast<rlim_t>(openFiles)};
      setrlimit(RLIMIT_NOFILE, &files);
    }
    execve(path.c_str(), argv.data(), envp.data());
    // Reached only if execve fails. _exit skips the exit handlers and buffered output copied from
    // the test process.
    _exit(127);
  }
  // The parent gives up the child's ends. If it kept the write end of the output pipe, Pump would
  // never see end of file there.
  if (inPipe[0] >= 0) {
    close(inPipe[0]);
    stdinPipe_ = inPipe[1];
  }
  if (outPipe[1] >= 0) {
    close(outPipe[1]);
    stdoutPipe_ = outPipe[0];
    fcntl(stdoutPipe_, F_SETFL, fcntl(stdoutPipe_, F_GETFL) | O_NONBLOCK);
  }
  return true;
}

void PtyScreen::Send(std::string_view bytes) {
  if (master_ >= 0) WriteAll(master_, bytes.data(), bytes.size());
}

// The gap is the longest wait for each byte, not a fixed pause: the next one goes as soon as the
// queue is empty. Pumping meanwhile keeps the program from blocking on its output.
void PtyScreen::SendSlowly(std::string_view bytes, Millis gap) {
  for (char c : bytes) {
    Send(std::string_view(&c, 1));
    // The byte waits in the slave's input queue until the program reads it.
    const auto end = Clock::now() + gap;
    int queued = 1;
    while (slave_ >= 0 && ioctl(slave_, FIONREAD, &queued) == 0 && queued > 0 && Clock::now() < end) {
      Pump(1);
      ReapIfDone();
      if (exited_) return;
    }
  }
}

void PtyScreen::SendStdin(std::string_view bytes) {
  if (stdinPipe_ >= 0) WriteAll(stdinPipe_, bytes.data(), bytes.size());
}

// Closing the pipe gives the child end of file. The -1 makes later calls, and SendStdin, do
// nothing.
void PtyScreen::CloseStdin() {
  if (stdinPipe_ >= 0) close(stdinPipe_);
  stdinPipe_ = -1;
}

// Changes the screen without touching the transcript or the query counts. Answers are switched off
// meanwhile, since the child did not ask and would take them for typed input.
void PtyScreen::FeedEmulator(std::string_view bytes) {
  bool answer = answerQueries_;
  answerQueries_ = false;
  vterm_input_write(vt_, bytes.data(), bytes.size());
  answerQueries_ = answer;
}

// The program's output may fill the terminal while it is stopped: the
// write does not wait for room but reads the terminal's output meanwhile,
// as the terminal would, so that it never blocks the harness for good.
void PtyScreen::WriteAsShell(std::string_view bytes) {
  if (slave_ < 0) return;
  const int flags = fcntl(slave_, F_GETFL);
  // The child opened the slave for itself, so this flag on the harness's open file does not reach
  // it; the old flags return at the end.
  fcntl(slave_, F_SETFL, flags | O_NONBLOCK);
  size_t done = 0;
  // Gives up after five seconds, even with bytes left to write.
  for (const auto end = Clock::now() + 5s; done < bytes.size() && Clock::now() < end;) {
    const ssize_t n = write(slave_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      break;
    } else {
      Pump(10);
    }
  }
  fcntl(slave_, F_SETFL, flags);
}

// Counts the child's queries and follows its private modes.  Sequences may
// be split between reads, so an unfinished one is kept for the next.
void PtyScreen::ScanQueries(const char* bytes, size_t count) {
  scan_.append(bytes, count);
  size_t i = 0;
  // Becomes the start of an unfinished sequence; left at the size, it means that nothing has to be
  // kept.
  size_t keep = scan_.size();
  while (i < scan_.size()) {
    if (scan_[i] != '\x1b') {
      ++i;
      continue;
    }
    if (i + 1 >= scan_.size()) {
      keep = i;
      break;
    }
    char next = scan_[i + 1];
    if (next == '=' || next == '>') {
      // ESC = and ESC > switch the keypad's application mode on and off. It has no private mode
      // number, so it is kept under -1.
      modes_[-1] = next == '=';
      i += 2;
      continue;
    }
    if (next != '[') {
      i += 2;
      continue;
    }
    size_t j = i + 2;
    // Bytes 0x20 to 0x3F are parameters and intermediates; the first one outside that range is
    // taken as the final byte.
    while (j < scan_.size() && static_cast<unsigned char>(scan_[j]) >= 0x20 &&
           static_cast<unsigned char>(scan_[j]) < 0x40) {
      ++j;
    }
    if (j >= scan_.size()) {
      keep = i;
      break;
    }
    std::string params = scan_.substr(i + 2, j - i - 2);
    char final = scan_[j];
    if (final == 'n' && params == "6") ++cursorQueries_;
    if (final == 'c' && (params.empty() || params == "0")) ++deviceQueries_;
    if (final == 'u' && !params.empty() && params[0] >= '<' && params[0] <= '?') KeyboardRequest(params);
    if ((final == 'h' || final == 'l') && !params.empty() && params[0] == '?') {
      // One sequence may set several modes: ESC [ ? 1049 ; 25 h marks both 1049 and 25 as on.
      std::stringstream list(params.substr(1));
      std::string mode;
      while (std::getline(list, mode, ';')) {
        if (!mode.empty()) modes_[std::atoi(mode.c_str())] = final == 'h';
      }
    }
    i = j + 1;
  }
  if (keep == scan_.size()) {
    scan_.clear();
  } else {
    // If a read ends in ESC [ ? 2 0, those five bytes stay, and a next read starting with 0 4 h
    // completes mode 2004.
    scan_.erase(0, keep);
  }
}

// The kitty keyboard protocol's flag stack: CSI > flags u pushes, CSI < n u
// pops n (1 when absent), CSI = flags ; mode u sets the top (mode 1 all,
// 2 adds, 3 removes), CSI ? u asks.  The answer goes out before the emulator
// sees the bytes, so it precedes the answer to a DA1 query sent after it.
void PtyScreen::KeyboardRequest(const std::string& params) {
  // Skips the leading sign, and atoi stops at a semicolon, so "=5;2" gives 5.
  const int value = params.size() > 1 ? std::atoi(params.c_str() + 1) : 0;
  switch (params[0]) {
    case '?':
      ++keyboardQueries_;
      // The query is counted even when no answer goes out, as with a terminal that does not know
      // the protocol.
      if (kittyKeyboard_ && answerQueries_) {
        Answer("\x1b[?" + std::to_string(KeyboardFlags()) + "u", lateAnswers_);
      }
      return;
    case '>':
      keyboardStack_.push_back(value);
      break;
    case '<':
      // Stops at an empty stack, so popping more than was pushed does no harm.
      for (int n = params.size() > 1 ? value : 1; n > 0 && !keyboardStack_.empty(); --n) {
        keyboardStack_.pop_back();
      }
      break;
    case '=': {
      const size_t semicolon = params.find(';');
      const int mode = semicolon == std::string::npos ? 1 : std::atoi(params.c_str() + semicolon + 1);
      // Gives "=" an entry to work on. From a top of 1, "=4;2" makes 5, and "=1;3" then makes 4.
      if (keyboardStack_.empty()) keyboardStack_.push_back(0);
      int& top = keyboardStack_.back();
      top = mode == 2 ? (top | value) : mode == 3 ? (top & ~value) : value;
      break;
    }
    default:
      return;
  }
  // Pushes, pops and sets are kept in order; queries have returned above and are merely counted.
  keyboardRequests_.push_back(params);
}

void PtyScreen::Absorb(const char* bytes, size_t count) {
  transcript_.append(bytes, count);
  ScanQueries(bytes, count);
  vterm_input_write(vt_, bytes, count);
}

// Does not block. After success exited_ stops further waits, for a pid can be reaped just once.
void PtyScreen::ReapIfDone() {
  if (pid_ > 0 && !exited_ && waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
}

// Reads what is there (waiting up to timeoutMs for the first byte); true if
// anything arrived.
bool PtyScreen::Pump(int timeoutMs) {
  if (master_ < 0) {
    // After a hangup there is nothing to poll; sleeping keeps the callers' loops from spinning.
    std::this_thread::sleep_for(Millis(timeoutMs));
    return false;
  }
  SendDueAnswers();
  if (!heldAnswers_.empty()) {
    // Rounded up, because 0.4 ms cut to 0 would make poll return at once again and again until the
    // answer is due. The clamp keeps to the caller's timeout.
    const auto due = std::chrono::ceil<Millis>(heldAnswers_.front().first - Clock::now()).count();
    timeoutMs = static_cast<int>(std::clamp<long>(due, 0, timeoutMs));
  }
  pollfd fds[2] = {{master_, POLLIN, 0}, {stdoutPipe_, POLLIN, 0}};
  int n = stdoutPipe_ >= 0 ? 2 : 1;
  if (poll(fds, n, timeoutMs) <= 0) return false;
  bool got = false;
  char buffer[4096];
  if (fds[0].revents & POLLIN) {
    ssize_t r;
    while ((r = read(master_, buffer, sizeof buffer)) > 0) {
      Absorb(buffer, static_cast<size_t>(r));
      got = true;
    }
  }
  // POLLHUP counts as well: once the writers are gone it may come without POLLIN, and the read
  // must still happen to find the end.
  if (n == 2 && (fds[1].revents & (POLLIN | POLLHUP))) {
    ssize_t r;
    while ((r = read(stdoutPipe_, buffer, sizeof buffer)) > 0) {
      stdoutBytes_.append(buffer, static_cast<size_t>(r));
      got = true;
    }
    // 0 is end of file, while an empty pipe gives -1. Closing here keeps an ended pipe from waking
    // every later poll.
    if (r == 0) {
      close(stdoutPipe_);
      stdoutPipe_ = -1;
    }
  }
  return got;
}

// The condition is tried before the deadline, so even a zero deadline tests it once. After the
// child's exit the remaining output is drained and the condition decides a last time.
bool PtyScreen::WaitFor(const std::function<bool()>& done, Millis deadline) {
  auto end = Clock::now() + deadline;
  while (true) {
    if (done()) return true;
    if (exited_) {
      // Everything written before the exit is in the pty already.
      while (Pump(0)) {
      }
      return done();
    }
    auto left = std::chrono::duration_cast<Millis>(end - Clock::now()).count();
    if (left <= 0) return false;
    // Short slices, since the child's exit does not wake poll while the harness holds the slave
    // open.
    Pump(static_cast<int>(std::min<long>(left, 20)));
    ReapIfDone();
  }
}

// Searches the screen as it stands, rows joined by line ends and without trailing blanks; text
// that runs over a row's edge needs the '\n' in it.
bool PtyScreen::WaitForText(std::string_view text, Millis deadline) {
  return WaitFor([&] { return Text().find(text) != std::string::npos; }, deadline);
}

bool PtyScreen::WaitForExit(Millis deadline) {
  // Settle runs only after an exit was seen, to gather the last output; the comma makes the result
  // true whatever it found.
  return WaitFor([&] { return exited_; }, deadline) && (Settle(50ms, 1000ms), true);
}

// Does not pump, so the child's output stays unread in the terminal; a child blocked on a full
// terminal remains blocked until the deadline.
bool PtyScreen::WaitForExitUnread(Millis deadline) {
  const auto end = Clock::now() + deadline;
  while (!exited_ && Clock::now() < end) {
    std::this_thread::sleep_for(5ms);
    ReapIfDone();
  }
  return exited_;
}

void PtyScreen::TypeUntilExit(std::string_view bytes, Millis deadline) {
  const auto end = Clock::now() + deadline;
  while (!exited_ && Clock::now() < end && master_ >= 0) {
    // Written as far as the terminal takes them; never waits for room.
    if (write(master_, bytes.data(), bytes.size()) < 0 && errno != EAGAIN) break;
    Pump(0);
    int status = 0;
    // Waits here rather than through ReapIfDone because WUNTRACED reports stops too. The local
    // status keeps a mere stop out of status_, and a stopped child is returned to the caller
    // unreaped.
    const pid_t got = waitpid(pid_, &status, WNOHANG | WUNTRACED);
    if (got == pid_ && WIFSTOPPED(status)) return;
    if (got == pid_) {
      status_ = status;
      exited_ = true;
    }
  }
}

// Suspends or resumes the terminal's output, as Ctrl-S and Ctrl-Q do, so the child's writes are
// held back.
void PtyScreen::StopOutput(bool stop) {
  if (slave_ >= 0) tcflow(slave_, stop ? TCOOFF : TCOON);
}

void PtyScreen::CloseStdout() {
  if (stdoutPipe_ >= 0) close(stdoutPipe_);
  stdoutPipe_ = -1;
}

// In canonical mode (as a program leaves the terminal) the queue's count is
// of whole lines only, and an answer has no line end: it is counted with
// canonical mode off for the moment, the terminal's modes then as before.
int PtyScreen::PendingInput() const {
  // Gives -1 if the slave is closed or the count fails, so 0 means that the queue really is empty.
  termios modes{};
  if (slave_ < 0 || tcgetattr(slave_, &modes) != 0) return -1;
  termios counting = modes;
  counting.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  if ((modes.c_lflag & ICANON) != 0) tcsetattr(slave_, TCSANOW, &counting);
  int queued = 0;
  const bool counted = ioctl(slave_, FIONREAD, &queued) == 0;
  if ((modes.c_lflag & ICANON) != 0) tcsetattr(slave_, TCSANOW, &modes);
  return counted ? queued : -1;
}

// Each output restarts the quiet period, and the deadline bounds the wait for a program that keeps
// writing.
void PtyScreen::Settle(Millis quiet, Millis deadline) {
  auto end = Clock::now() + deadline;
  auto lastOutput = Clock::now();
  while (Clock::now() < end && Clock::now() - lastOutput < quiet) {
    if (Pump(10)) lastOutput = Clock::now();
    ReapIfDone();
  }
}

// Unwritten cells become blanks, and blanks at the end are cut. Text is UTF-8 and wide glyphs take
// two columns, so an offset in the string need not be the column.
std::string PtyScreen::Row(int row) const {
  std::string text;
  for (int col = 0; col < cols_; ++col) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
    if (cell.chars[0] == static_cast<uint32_t>(-1)) continue;  // right half of a wide glyph
    std::string t = CellText(cell);
    text += t.empty() ? " " : t;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string PtyScreen::Text() const {
  std::string text;
  for (int row = 0; row < rows_; ++row) {
    if (row > 0) text += '\n';
    text += Row(row);
  }
  return text;
}

// Unlike Row, this leaves the text of an unwritten cell empty.
Cell PtyScreen::CellAt(int row, int col) const {
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
  Cell result;
  result.text = CellText(cell);
  result.fg = ColourOf(cell.fg, true);
  result.bg = ColourOf(cell.bg, false);
  result.bold = cell.attrs.bold != 0;
  result.reverse = cell.attrs.reverse != 0;
  return result;
}

Position PtyScreen::Cursor() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return Position{pos.row, pos.col};
}

// All fields are zero once the slave is closed.
termios PtyScreen::CurrentTermios() const {
  termios t{};
  if (slave_ >= 0) tcgetattr(slave_, &t);
  return t;
}

// Gives -1 both while the child runs and when a signal ended it; TermSignal tells the latter.
int PtyScreen::ExitCode() const {
  return exited_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

int PtyScreen::TermSignal() const {
  return exited_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : -1;
}

// Reads the state letter from /proc: T is stopped by a signal, t by a tracer. This leaves the
// child's wait status untouched for ReapIfDone.
bool PtyScreen::Stopped() const {
  if (pid_ <= 0 || exited_) return false;
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // pid (name) state ...: the name may hold blanks and parentheses.
  size_t close = text.rfind(')');
  // In "12 (a) b) T 1" the last parenthesis ends the name, and the state stands two characters
  // further on.
  return close != std::string::npos && close + 2 < text.size() &&
         (text[close + 2] == 'T' || text[close + 2] == 't');
}

// User and system time together in clock ticks, or -1 when there is no running child or the line
// cannot be read.
long PtyScreen::CpuTicks() const {
  if (pid_ <= 0 || exited_) return -1;
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  // Starts at the state letter, which is why the loop below counts from 3.
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long utime = -1, stime = -1;
  // After the name: state is field 3 of the line; utime and stime 14, 15.
  for (int n = 3; n <= 15 && fields >> field; ++n) {
    if (n == 14) utime = std::atol(field.c_str());
    if (n == 15) stime = std::atol(field.c_str());
  }
  return utime < 0 || stime < 0 ? -1 : utime + stime;
}

void PtyScreen::Hangup() {
  // Output still in the terminal is taken in first, as it cannot be read once the master is
  // closed.
  while (Pump(0)) {
  }
  if (master_ >= 0) close(master_);
  master_ = -1;
  // The slave kept open here would keep the terminal alive.
  if (slave_ >= 0) close(slave_);
  slave_ = -1;
}

// Sends the signal without waiting; the end shows once a waiting method reaps the child.
void PtyScreen::Kill(int signal) {
  if (pid_ > 0 && !exited_) kill(pid_, signal);
}

// The environment variable wins over the directory fixed at build time, so the same tests can run
// against other binaries.
std::string BinPath(const std::string& name) {
  const char* dir = getenv("RTL_BIN_DIR");
  return (dir != nullptr ? std::string(dir) : std::string(RTL_BUILD_DIR) + "/bin") + "/" + name;
}

std::string TestBinPath(const std::string& name) {
  const char* dir = getenv("RTL_TEST_BIN_DIR");
  return (dir != nullptr ? std::string(dir) : std::string(RTL_BUILD_DIR) + "/tests") + "/" + name;
}

// Drops ESC [ up to its final byte, ESC O with one byte more, and any other ESC with the byte
// after it: "a", ESC [ 1 m, "b" gives "ab". An unfinished sequence at the end is dropped.
std::string WithoutControlSequences(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\x1b') {
      out += text[i];
      continue;
    }
    if (i + 1 >= text.size()) break;
    char kind = text[++i];
    if (kind == '[') {
      while (i + 1 < text.size() && !(text[i + 1] >= 0x40 && text[i + 1] <= 0x7e)) ++i;
      ++i;  // the final byte
    } else if (kind == 'O') {
      ++i;
    }
  }
  return out;
}

// Returns "" when the two agree, else one entry for each difference, such as " lflag 8a3b!=8a33"
// when just the ECHO bit differs on Linux.
std::string TermiosDifference(const termios& a, const termios& b) {
  std::ostringstream out;
  if (a.c_iflag != b.c_iflag) out << " iflag " << std::hex << a.c_iflag << "!=" << b.c_iflag;
  if (a.c_oflag != b.c_oflag) out << " oflag " << std::hex << a.c_oflag << "!=" << b.c_oflag;
  if (a.c_cflag != b.c_cflag) out << " cflag " << std::hex << a.c_cflag << "!=" << b.c_cflag;
  if (a.c_lflag != b.c_lflag) out << " lflag " << std::hex << a.c_lflag << "!=" << b.c_lflag;
  for (int i = 0; i < NCCS; ++i) {
    // std::dec is needed because std::hex from a flag difference above stays in force on the
    // stream.
    if (a.c_cc[i] != b.c_cc[i]) out << " cc[" << std::dec << i << "]";
  }
  if (cfgetispeed(&a) != cfgetispeed(&b) || cfgetospeed(&a) != cfgetospeed(&b)) out << " speed";
  return out.str();
}

}  // namespace ptytest
