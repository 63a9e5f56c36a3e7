#pragma once
// SIGTERM, SIGHUP, SIGINT and SIGQUIT ask the lesson to close, as closing the window does, so that it is not
// lost.
// The signals are blocked in every thread and taken by one watcher thread with sigwait: no handler ever runs
// inside SDL or the core. A second signal ends the program at once.
#include <signal.h>

#include <atomic>
#include <functional>
#include <thread>

namespace manyfold {

class CloseSignals {
 public:
  // Blocks the signals in this thread and so in every thread started after it: construct before SDL starts.
  CloseSignals();
  // Stops watching and gives the signals back their earlier mask.
  ~CloseSignals();
  CloseSignals(const CloseSignals&) = delete;
  CloseSignals& operator=(const CloseSignals&) = delete;

  // From now on the first signal calls `askToClose` (on the watcher's thread); a second ends the program.
  void watch(std::function<void()> askToClose);
  void stopWatching();

 private:
  sigset_t signals_{};
  sigset_t previousMask_{};
  std::atomic<bool> stopping_{false};
  std::thread watcher_;
};

}  // namespace manyfold
