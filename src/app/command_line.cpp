#include "app/command_line.h"

#include <utility>

namespace manyfold {

const std::string_view kUsage =
    "Usage: manyfold [--window | --terminal] [--folder DIR]\n"
    "A classroom drill in the plurals of English nouns.\n"
    "  --window       run in a window (the default when a display can be opened)\n"
    "  --terminal     run in this terminal (40x24 at least)\n"
    "  --folder DIR   save the score file in DIR (a class folder) instead of the current folder\n"
    "  -h, --help     show this help\n"
    "  --version      show the version\n"
    "  --settings     show each setting in effect and where it came from\n"
    "F10 is the teacher key: it stops the lesson and saves the score file.\n"
    "In a terminal that keeps F10 for its own menu, press Ctrl+T twice within a second instead.\n"
    "Settings (folder, class, program-menu, front-end) are read from /etc/manyfold.conf, then from\n"
    "~/.config/manyfold/manyfold.conf; the command line goes over both.\n";

namespace {
constexpr std::string_view kFolderOption = "--folder";

CommandLine only(CommandLine::Action action) { return {action, FrontEndChoice::Automatic, "", ""}; }
CommandLine refused(std::string problem) {
  return {CommandLine::Action::Refuse, FrontEndChoice::Automatic, std::move(problem), ""};
}
}  // namespace

// Help and the version answer at once, whatever else the line holds; a front end and a folder may each be
// named only once. The folder is the argument after --folder, or the text after "--folder=".
CommandLine parseCommandLine(std::span<const std::string_view> arguments) {
  CommandLine line;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string_view argument = arguments[index];
    if (argument == "--help" || argument == "-h") return only(CommandLine::Action::ShowHelp);
    if (argument == "--version") return only(CommandLine::Action::ShowVersion);
    if (argument == "--settings") {
      line.action = CommandLine::Action::ShowSettings;
      continue;
    }
    if (argument == kFolderOption || argument.starts_with(std::string(kFolderOption) + "=")) {
      const bool separate = argument == kFolderOption;
      const std::string_view folder = separate ? (index + 1 < arguments.size() ? arguments[++index] : "")
                                               : argument.substr(kFolderOption.size() + 1);
      if (folder.empty()) return refused("--folder needs the folder to save the score file in");
      if (!line.classFolder.empty() && line.classFolder != folder) return refused("--folder can name one folder only");
      line.classFolder = folder;
      continue;
    }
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
