// The watcher thread for the signals that ask the program to close.
#include "frontends/window/close_signals.h"

#include <pthread.h>

#include <cstdlib>

namespace manyfold {

CloseSignals::CloseSignals() {
  sigemptyset(&signals_);
  for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&signals_, signal);
  pthread_sigmask(SIG_BLOCK, &signals_, &previousMask_);
}

CloseSignals::~CloseSignals() {
  stopWatching();
  pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

void CloseSignals::watch(std::function<void()> askToClose) {
  watcher_ = std::thread([this, askToClose = std::move(askToClose)] {
    bool asked = false;
    while (true) {
      int signal = 0;
      if (sigwait(&signals_, &signal) != 0) continue;
      if (stopping_) return;
      // The lesson had its chance to close; whoever asks again wants the program gone now.
      if (asked) std::_Exit(128 + signal);
      asked = true;
      askToClose();
    }
  });
}

void CloseSignals::stopWatching() {
  if (!watcher_.joinable()) return;
  stopping_ = true;
  pthread_kill(watcher_.native_handle(), SIGHUP);  // wakes the watcher's sigwait; it sees `stopping_` and ends
  watcher_.join();
}

}  // namespace manyfold
