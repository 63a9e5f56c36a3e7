#pragma once
// A program running in the driver's own pseudo-terminal, with a model of what its screen shows: waits for
// texts (always with a time limit), types keys, and times a key to the first byte of output that follows it.
#include <functional>
#include <string>
#include <string_view>

#include "harness/terminal_screen.h"
#include "table/child_process.h"

namespace manyfold::bench {

class PtySession {
 public:
  explicit PtySession(const Launch& launch);

  pid_t pid() const { return child_.pid(); }
  ChildProcess& child() { return child_; }
  const TerminalScreen& screen() const { return screen_; }

  // Reads the output until the screen shows `text`, and returns when the last byte it needed came.
  Clock::time_point waitUntilShown(std::string_view text, Duration limit);
  // Reads the output until `done` holds for the screen; `what` names it in the failure.
  Clock::time_point waitUntil(std::string_view what, const std::function<bool(const TerminalScreen&)>& done,
                              Duration limit);
  // Reads until nothing came for `quiet`, for at most `limit`.
  void readUntilQuiet(Duration quiet, Duration limit);
  // Reads whatever comes during `duration`.
  void readFor(Duration duration);

  void type(std::string_view bytes);
  // Types `bytes` and returns the time from the write to the first byte the program writes after it.
  Duration timeToFirstOutput(std::string_view bytes, Duration limit);
  // Reads until the program ends by itself, for at most `limit`; whether it did.
  bool readUntilEnd(Duration limit);

 private:
  // Waits for output until `deadline` and takes all that is there; false if none came.
  bool readSome(Clock::time_point deadline);

  ChildProcess child_;
  TerminalScreen screen_;
  Clock::time_point lastOutput_;
};

}  // namespace manyfold::bench
