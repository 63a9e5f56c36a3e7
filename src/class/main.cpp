// manyfold-class: checks the class folder and the page's files, takes the port, prints the addresses, the
// teacher's key and the QR code, and serves until Ctrl+C or SIGTERM, which a thread of its own waits for.
#include <pthread.h>
#include <signal.h>

#include <csignal>
#include <iostream>
#include <thread>

#include "class/class_command.h"

int main(int argc, char** argv) {
  // Blocked before any thread starts, so that only the waiting thread takes them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);  // a page closed mid-answer is a failed write, not the end of the server
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return manyfold::runClassServer(arguments, argv[0], stopSignals, std::cout, std::cerr);
}
