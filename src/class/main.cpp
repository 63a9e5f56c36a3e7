// manyfold-class: checks the class folder and the page's files, takes the port, prints the addresses, the
// teacher's key and the QR code, and serves until Ctrl+C or SIGTERM, which a thread of its own waits for.
// With --service (as manyfold-class.service starts it) its settings come from /etc/manyfold.conf, it serves
// as the account named there, and the teacher's address goes into a file for the teachers' group as well.
#include <pthread.h>
#include <signal.h>

#include <csignal>
#include <iostream>
#include <thread>

#include "class/class_command.h"
#include "class/class_service.h"
#include "messages/messages.h"

int main(int argc, char** argv) {
  manyfold::useMessageLanguage();
  // Blocked before any thread starts, so that only the waiting thread takes them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);  // a page closed mid-answer is a failed write, not the end of the server
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() != 1 || arguments.front() != manyfold::kServiceOption) {
    return manyfold::runClassServer(arguments, argv[0], stopSignals, std::cout, std::cerr);
  }
  const manyfold::ServiceStart start =
      manyfold::startService(manyfold::kServiceSettingsFile, manyfold::kTeacherAddressFile);
  if (start.addressFile < 0) {
    std::cerr << "manyfold-class: " << start.problem << "\n";
    return manyfold::kClassFailed;
  }
  manyfold::TeacherAddressCopy copy(*std::cout.rdbuf(), start.addressFile);
  std::ostream out(&copy);
  return manyfold::runClassServer(start.arguments, argv[0], stopSignals, out, std::cerr);
}
