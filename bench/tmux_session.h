// One program running in a tmux pane of 80 x 24, on a tmux server of its
// own (a private socket in a fresh directory), as a user runs it in tmux.
//
// Keys go in through a control-mode client, which stays connected and
// passes each send-keys to the server without starting a process; it is
// attached with no-output, so the server formats none of the pane's output
// for it.  What the pane shows is read from the server's output hook:
// pipe-pane copies every byte the server has read from the pane to a relay
// (cat) writing into a fifo that this side reads.  The server copies a
// chunk only after it has parsed it into the pane, so a byte read from the
// fifo is on the pane's screen.  Copying costs the server some time of its
// own, so a session for measuring the server's processor time goes without
// the relay and waits for the server, the client and the program to fall
// quiet instead.  The destructor ends the server and checks that the
// server, the program and the relay are gone.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "pty_session.h"
#include "terminal_scan.h"

namespace bench {

// Kills the servers of the sessions still running, for a benchmark run that
// is interrupted; async-signal-safe.
void KillTmuxServers();

class TmuxSession {
 public:
  TmuxSession();
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Starts the server with argv in its one pane, and the output relay if
  // asked for.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             bool relay);
  // send-keys to the pane; literal sends the text as typed characters,
  // otherwise it is a key name (Enter, Space).  Does not wait for tmux.
  bool SendKeys(const std::string& keys, bool literal);
  // Reads the relay until done() holds after a read; the time right after
  // that read, or Clock::time_point{} on timeout.
  Clock::time_point WaitFor(const std::function<bool()>& done,
                            Nanos deadline = std::chrono::seconds(10));
  // Without the relay: waits until the server, the control client and the
  // program have been asleep, without running, for 20 ms.
  bool AwaitQuiet();
  // Binds the server, the program, the relay and the control client each
  // to one processor, cpus[0] to cpus[3] in that order.
  bool Pin(const std::vector<int>& cpus);

  TerminalScan& Scan() { return scan_; }
  pid_t ServerPid() const { return serverPid_; }
  pid_t PanePid() const { return panePid_; }
  pid_t RelayPid() const { return relayPid_; }
  const std::string& Error() const { return error_; }

  // The output of one command sent through the control client, after every
  // command before it has been answered.
  bool Command(const std::string& command, std::string* output = nullptr);

 private:
  bool Send(const std::string& line);
  bool ReadLine(std::string* line, Clock::time_point end);
  bool ReadRelay(int timeoutMs);
  void Stop();

  std::string dir_, socket_, fifo_;
  pid_t clientPid_ = -1, serverPid_ = -1, panePid_ = -1, relayPid_ = -1;
  int toClient_ = -1, fromClient_ = -1, relay_ = -1;
  int unanswered_ = 0;      // commands whose %end has not been read
  std::string clientText_;  // read from the client, not yet a whole line
  std::string error_;
  TerminalScan scan_;
};

}  // namespace bench
