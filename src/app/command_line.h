#pragma once
// What the program is asked to do by its command line: run the lesson in a window, in the terminal, or
// wherever a display allows, saving into the current folder or a class folder and sending to a class
// server, speaking the items' words or not; show its help, its version or the settings in effect; or refuse a command
// line it does not understand.
#include <span>
#include <string>
#include <string_view>

namespace manyfold {

enum class FrontEndChoice { Automatic, Window, Terminal };

struct CommandLine {
  enum class Action { RunLesson, ShowHelp, ShowVersion, ShowSettings, Refuse };
  Action action = Action::RunLesson;
  FrontEndChoice frontEnd = FrontEndChoice::Automatic;
  std::string problem;      // why the command line is refused
  std::string classFolder;  // the folder --folder names, as given; empty for the current folder
  // The class server that every saved score file is sent to as well (--class), as given; empty for none.
  // Checked when the program starts, wherever it was set.
  std::string classServerUrl;
  std::string speech;  // the speech mode --speech names, checked; empty when not given
  // The accommodations asked for: --marker MODE (walking or by-hand, as given; empty when not asked),
  // --extra-slow and --reduced-motion.
  std::string marker;
  bool extraSlow = false;
  bool reducedMotion = false;
};

// The usage text that --help prints, and that follows the problem of a refused command line.
extern const std::string_view kUsage;

// The arguments after the program's name.
CommandLine parseCommandLine(std::span<const std::string_view> arguments);

}  // namespace manyfold
