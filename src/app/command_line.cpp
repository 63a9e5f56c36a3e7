/*
 * Turns the program's arguments into one CommandLine, or into a refusal that carries its reason.
 * parseCommandLine goes through the arguments from left to right and tries each against the
 * immediate answers, the table of options with values, the table of flags and then the two front
 * ends. The tables point at the CommandLine fields to fill, and takeValue moves the shared index
 * past a value it uses. The words given for speech and marker are checked only after the last
 * argument.
 */
#include "app/command_line.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include "lesson/speech_mode.h"
#include "messages/messages.h"

namespace manyfold {

// The header's extern declaration gives this constant external linkage; a namespace-scope const
// would otherwise be visible in this file alone.
const std::string_view kUsage = translatable(
    "Usage: manyfold [--window | --terminal] [--folder DIR] [--class URL] [--speech MODE] [--marker MODE]\n"
    "                [--extra-slow] [--reduced-motion]\n"
    "A classroom drill in the plurals of English nouns.\n"
    "  --window          run in a window (the default when a display can be opened)\n"
    "  --terminal        run in this terminal (40x24 at least)\n"
    "  --folder DIR      save the score file in DIR (a class folder) instead of the current folder\n"
    "  --class URL       also send every saved score file to the class server at URL (http://...)\n"
    "  --speech MODE     speak the items' words in the window: off (the default), after (the plural after a\n"
    "                    right sound, the sentence after a right answer) or before-and-after (each word as\n"
    "                    its question appears, too); the terminal stays silent\n"
    "  --marker MODE     walking (the default), or by-hand: the marker moves only at the arrow keys,\n"
    "                    and ENTER or Space chooses\n"
    "  --extra-slow      the slow speed twice as slow\n"
    "  --reduced-motion  flashes shown steadily instead of blinking\n"
    "  -h, --help        show this help\n"
    "  --version         show the version\n"
    "  --settings        show each setting in effect and where it came from\n"
    "F10 is the teacher key: it stops the lesson and saves the score file; then 1 and ENTER leave.\n"
    "In a terminal that keeps F10 for its own menu, press Ctrl+T twice within a second instead.\n"
    "Settings (folder, class, program-menu, front-end, language, speech, marker, extra-slow, motion) are\n"
    "read from /etc/manyfold.conf, then from ~/.config/manyfold/manyfold.conf; the command line goes over\n"
    "both, except where /etc/manyfold.conf locks a key.\n");

namespace {
// An option that takes a value, the field it fills and what the refusals say.
struct ValueOption {
  std::string_view name;
  // A pointer to member, so that takeValue can fill any of these fields without knowing which
  // option it serves.
  std::string CommandLine::*field;
  // Both texts begin with a space because they are joined directly to the option's name.
  std::string_view needs;    // after the name, when the value is missing
  std::string_view onlyOne;  // after the name, when two different values are given
};
const ValueOption kValueOptions[] = {
    {"--folder", &CommandLine::classFolder, " needs the folder to save the score file in", " can name one folder only"},
    {"--class", &CommandLine::classServerUrl, " needs the class server's address (http://...)",
     " can name one class server only"},
    {"--speech", &CommandLine::speech, " needs off, after or before-and-after", " can name one mode only"},
    {"--marker", &CommandLine::marker, " needs walking or by-hand", " can name one way of moving the marker only"},
};

// The options that turn an accommodation on, and the field each sets.
struct FlagOption {
  std::string_view name;
  bool CommandLine::*field;
};
const FlagOption kFlagOptions[] = {
    {"--extra-slow", &CommandLine::extraSlow},
    {"--reduced-motion", &CommandLine::reducedMotion},
};

// All other fields keep their defaults, so nothing read earlier on the line reaches the result.
CommandLine only(CommandLine::Action action) {
  CommandLine line;
  line.action = action;
  return line;
}
CommandLine refused(std::string problem) {
  CommandLine line = only(CommandLine::Action::Refuse);
  line.problem = std::move(problem);
  return line;
}

// The character after the name must be "=", so "--folder=x" matches --folder but "--folders" does
// not.
bool names(std::string_view argument, const ValueOption& option) {
  return argument == option.name ||
         (argument.starts_with(option.name) && argument.substr(option.name.size()).starts_with('='));
}

// The option's value: the argument after it, or the text after "=". Why it cannot be taken, or nothing.
std::optional<std::string> takeValue(const ValueOption& option, std::span<const std::string_view> arguments,
                                     std::size_t& index, CommandLine& line) {
  const std::string_view argument = arguments[index];
  const bool separate = argument == option.name;
  // For "--folder=x" the name has 8 characters and the value starts at 9; names() has already made
  // sure of the "=". In the separate form, ++index moves the caller's loop too, or the value would
  // be read next as an option. An option that ends the line gives an empty value.
  const std::string_view value =
      separate ? (index + 1 < arguments.size() ? arguments[++index] : "") : argument.substr(option.name.size() + 1);
  std::string& field = line.*option.field;
  // An empty value has to be refused, since an empty field means that the option was not given.
  if (value.empty()) return std::string(option.name) + std::string(option.needs);
  // Repeating an option with the same text is accepted; only a different text is refused.
  if (!field.empty() && field != value) return std::string(option.name) + std::string(option.onlyOne);
  field = value;
  return std::nullopt;
}
}  // namespace

// Help and the version answer at once, whatever else the line holds; a front end, a folder, a class
// server and a speech mode may each be named only once. A value is the argument after its option, or the
// text after "=".
CommandLine parseCommandLine(std::span<const std::string_view> arguments) {
  CommandLine line;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string_view argument = arguments[index];
    if (argument == "--help" || argument == "-h") return only(CommandLine::Action::ShowHelp);
    if (argument == "--version") return only(CommandLine::Action::ShowVersion);
    if (argument == "--settings") {
      // The loop goes on, because the options that follow also count among the settings in effect,
      // and a bad one is still refused.
      line.action = CommandLine::Action::ShowSettings;
      continue;
    }
    const ValueOption* valueOption = nullptr;
    for (const ValueOption& option : kValueOptions) {
      if (names(argument, option)) valueOption = &option;
    }
    if (valueOption != nullptr) {
      if (auto problem = takeValue(*valueOption, arguments, index, line)) return refused(*problem);
      continue;
    }
    const auto* const flag = std::find_if(std::begin(kFlagOptions), std::end(kFlagOptions),
                                          [argument](const FlagOption& option) { return option.name == argument; });
    // Flags match only as whole arguments: "--extra-slow=on" passes through to the unknown option
    // refusal.
    if (flag != std::end(kFlagOptions)) {
      line.*flag->field = true;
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
    // Automatic stands for no front end named so far, so naming the same one twice passes.
    if (line.frontEnd != FrontEndChoice::Automatic && line.frontEnd != named) {
      return refused("--window and --terminal cannot both be given");
    }
    line.frontEnd = named;
  }
  // Checked after the loop, so "--speech loud --help" still shows the help. Empty means not given
  // and is let through.
  if (!line.speech.empty() && !speechModeNamed(line.speech)) {
    return refused("--speech must be off, after or before-and-after, not " + line.speech);
  }
  // applyCommandLine copies this text into the settings without checking it, and accommodationsOf
  // reads any word but "by-hand" as walking, so a misspelt mode has to be stopped here.
  if (!line.marker.empty() && line.marker != "walking" && line.marker != "by-hand") {
    return refused("--marker must be walking or by-hand, not " + line.marker);
  }
  return line;
}

}  // namespace manyfold
