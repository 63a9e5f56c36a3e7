// Picks a front end, runs the lesson on it, and carries out how the lesson ended: back to the operating
// system, or the program menu in place of this program.
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "frontends/terminal/terminal_device.h"
#include "frontends/window/window_device.h"
#include "lesson/lesson.h"
#include "platform/current_folder.h"
#include "platform/program_menu.h"
#include "platform/system_clock.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: manyfold [--window | --terminal]\n"
    "A classroom drill in the plurals of English nouns.\n"
    "  --window     run in a window (the default when a display can be opened)\n"
    "  --terminal   run in this terminal (40x25 at least)\n"
    "  --help       show this help\n"
    "  --version    show the version\n"
    "F10 is the teacher key: it stops the lesson and saves the score file in the current folder.\n"
    "In a terminal that keeps F10 for its own menu, press Ctrl+T twice within a second instead.\n";

enum class FrontEndChoice { Automatic, Window, Terminal };

struct FrontEnd {
  std::unique_ptr<manyfold::Device> device;
  // The terminal front end owns the screen that standard error would write on.
  bool drawsOnTheTerminal = false;
};

FrontEnd openFrontEnd(FrontEndChoice choice, std::string& error) {
  if (choice != FrontEndChoice::Terminal) {
    auto window = manyfold::openWindowDevice(error);
    if (window || choice == FrontEndChoice::Window) return {std::move(window), false};
  }
  return {manyfold::openTerminalDevice(error), true};
}

int report(const std::string& error) {
  std::cerr << "manyfold: " << error << '\n';
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  FrontEndChoice choice = FrontEndChoice::Automatic;
  for (int index = 1; index < argc; ++index) {
    const std::string_view argument = argv[index];
    if (argument == "--help") {
      std::cout << kUsage;
      return 0;
    }
    if (argument == "--version") {
      std::cout << "manyfold " << MANYFOLD_VERSION << '\n';
      return 0;
    }
    if (argument == "--window") {
      choice = FrontEndChoice::Window;
    } else if (argument == "--terminal") {
      choice = FrontEndChoice::Terminal;
    } else {
      std::cerr << "manyfold: unknown option " << argument << "\n" << kUsage;
      return 2;
    }
  }

  std::string error;
  FrontEnd frontEnd = openFrontEnd(choice, error);
  if (!frontEnd.device) return report(error);

  // Reports written while the terminal shows the lesson wait until the terminal is given back.
  std::ostringstream heldReports;
  std::ostream& reports = frontEnd.drawsOnTheTerminal ? heldReports : std::cerr;
  manyfold::LessonEnd end{};
  std::string failure;
  try {
    manyfold::ScreenServices screen(*frontEnd.device);
    manyfold::SystemClock clock;
    manyfold::CurrentFolder folder;
    manyfold::Lesson lesson{screen, clock, folder, reports, {}};
    end = manyfold::runLesson(lesson);
  } catch (const std::exception& caught) {
    failure = caught.what();
  }
  frontEnd.device.reset();  // the terminal or the window is given back before anything else starts
  std::cerr << heldReports.str();
  if (!failure.empty()) return report(failure);
  switch (end) {
    case manyfold::LessonEnd::ReturnToSystem: return 0;
    case manyfold::LessonEnd::ClosedUnsaved: return 1;
    case manyfold::LessonEnd::ProgramMenu: return report(manyfold::replaceProgram(manyfold::kProgramMenuName));
  }
  return 0;
}
