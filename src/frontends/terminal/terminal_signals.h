#pragma once
// The signals the terminal front end answers: SIGTERM, SIGHUP, SIGINT and SIGQUIT ask the lesson to close and
// SIGWINCH asks for a redraw, both passed through a pipe that the input wait watches; a crash, or an exit
// that never reaches the device's destructor, still gives the terminal its former mode back.
#include <termios.h>

#include <csignal>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace manyfold {

enum class TerminalSignal { Resize, Close };

class TerminalSignals {
 public:
  // Installs the handlers. `former` is the terminal's mode as it was, put back on a crash or an early exit.
  // Returns nothing, with the reason in `error`, when the pipe cannot be made.
  static std::unique_ptr<TerminalSignals> install(const termios& former, std::string& error);
  // Puts the former handlers back, but for the close signals, which from then on do nothing (the program is
  // ending); from then on a crash leaves the terminal alone.
  ~TerminalSignals();
  TerminalSignals(const TerminalSignals&) = delete;
  TerminalSignals& operator=(const TerminalSignals&) = delete;

  // What a crash also writes to the terminal (leave the full-screen mode, show the cursor, plain colours).
  void setResetText(std::string_view text);
  // Readable when a signal has come.
  int wakeUpDescriptor() const { return readEnd_; }
  // The signals that came since the last call, in order.
  std::vector<TerminalSignal> takeSignals();

 private:
  TerminalSignals(int readEnd, int writeEnd) : readEnd_(readEnd), writeEnd_(writeEnd) {}

  int readEnd_;
  int writeEnd_;
  std::vector<std::pair<int, struct sigaction>> formerHandlers_;
};

}  // namespace manyfold
