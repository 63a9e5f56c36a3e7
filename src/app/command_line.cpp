#include "app/command_line.h"

#include <utility>

namespace manyfold {

const std::string_view kUsage =
    "Usage: manyfold [--window | --terminal]\n"
    "A classroom drill in the plurals of English nouns.\n"
    "  --window     run in a window (the default when a display can be opened)\n"
    "  --terminal   run in this terminal (40x25 at least)\n"
    "  -h, --help   show this help\n"
    "  --version    show the version\n"
    "F10 is the teacher key: it stops the lesson and saves the score file in the current folder.\n"
    "In a terminal that keeps F10 for its own menu, press Ctrl+T twice within a second instead.\n";

namespace {
CommandLine only(CommandLine::Action action) { return {action, FrontEndChoice::Automatic, ""}; }
CommandLine refused(std::string problem) {
  return {CommandLine::Action::Refuse, FrontEndChoice::Automatic, std::move(problem)};
}
}  // namespace

// Help and the version answer at once, whatever else the line holds; a front end may be named only once.
CommandLine parseCommandLine(std::span<const std::string_view> arguments) {
  CommandLine line;
  for (const std::string_view argument : arguments) {
    if (argument == "--help" || argument == "-h") return only(CommandLine::Action::ShowHelp);
    if (argument == "--version") return only(CommandLine::Action::ShowVersion);
    FrontEndChoice named = FrontEndChoice::Automatic;
    if (argument == "--window") {
      named = FrontEndChoice::Window;
    } else if (argument == "--terminal") {
      named = FrontEndChoice::Terminal;
    } else {
      return refused("unknown option " + std::string(argument));
    }
    if (line.frontEnd != FrontEndChoice::Automatic && line.frontEnd != named) {
      return refused("--window and --terminal cannot both be given");
    }
    line.frontEnd = named;
  }
  return line;
}

}  // namespace manyfold
