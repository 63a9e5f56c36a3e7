// manyfold-report: the class report over a folder of score files, fitted to the terminal it prints on.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "messages/messages.h"
#include "report/report_command.h"

int main(int argc, char** argv) {
  manyfold::useMessageLanguage();
  std::optional<int> terminalColumns;
  winsize window{};
  if (::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) == 0) terminalColumns = window.ws_col;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return manyfold::runReport(arguments, manyfold::reportWidth(terminalColumns, std::getenv("COLUMNS")), std::cout,
                             std::cerr);
}
