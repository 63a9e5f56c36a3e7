#pragma once
// A worker thread of the lesson is started with every signal blocked, so that the signals the front ends wait
// for (a resized terminal, a request to close) always reach the thread that waits for them.
#include <pthread.h>
#include <signal.h>

#include <thread>
#include <utility>

namespace manyfold {

template <typename Body>
std::thread startBlockingSignals(Body&& body) {
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  std::thread thread(std::forward<Body>(body));
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return thread;
}

}  // namespace manyfold
