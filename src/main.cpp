// Reads the settings, picks a front end, runs the lesson on it, and carries out how the lesson ended: back to
// the operating system, or the program menu in place of this program. With a class server, every saved
// score file is sent there too, and what never arrived is told at the end. A problem that stops the program
// before the lesson is shown in a message window too when there is a display, since a program started from
// the desktop menu has no terminal to show its standard error.
#include <chrono>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "app/settings.h"
#include "frontends/terminal/terminal_device.h"
#include "frontends/window/window_loader.h"
#include "lesson/lesson.h"
#include "messages/messages.h"
#include "platform/background_sender.h"
#include "platform/class_client_loader.h"
#include "platform/class_server_address.h"
#include "platform/current_folder.h"
#include "platform/program_menu.h"
#include "platform/progress_sender.h"
#include "platform/system_clock.h"
#include "run/run_lesson.h"
#include "scorefile/class_sending.h"
#include "scorefile/folder_save.h"
#include "seams/error_report.h"

namespace {

struct FrontEnd {
  std::unique_ptr<manyfold::Device> device;
  // The terminal front end owns the screen that standard error would write on.
  bool drawsOnTheTerminal = false;
};

// Without a display in sight the window is not even loaded, so the terminal path stays free of its libraries.
FrontEnd openFrontEnd(manyfold::FrontEndChoice choice, std::string& error) {
  using manyfold::FrontEndChoice;
  const bool tryWindow = choice == FrontEndChoice::Window ||
                         (choice == FrontEndChoice::Automatic && manyfold::displayMayBeThere(std::getenv));
  if (tryWindow) {
    auto window = manyfold::loadWindowDevice(error);
    if (window || choice == FrontEndChoice::Window) return {std::move(window), false};
  }
  return {manyfold::openTerminalDevice(error), true};
}

// Help and the version on standard output; a refused command line with the usage on standard error.
int answerWithoutLesson(const manyfold::CommandLine& line) {
  using Action = manyfold::CommandLine::Action;
  if (line.action == Action::ShowHelp) std::cout << manyfold::translated(manyfold::kUsage.data());
  if (line.action == Action::ShowVersion) std::cout << "manyfold " << MANYFOLD_VERSION << '\n';
  if (line.action != Action::Refuse) return 0;
  std::cerr << "manyfold: " << line.problem << '\n' << manyfold::translated(manyfold::kUsage.data());
  return 2;
}

int report(const std::string& error) {
  std::cerr << "manyfold: " << error << '\n';
  return 1;
}

// Before the lesson: on standard error and, unless the terminal was asked for, in a message window.
int reportBeforeLesson(const std::string& error, manyfold::FrontEndChoice choice) {
  report(error);
  if (choice != manyfold::FrontEndChoice::Terminal && manyfold::displayMayBeThere(std::getenv)) {
    std::string windowError;
    if (!manyfold::showMessageWindow(error, windowError)) std::cerr << "manyfold: " << windowError << '\n';
  }
  return 1;
}

// The last round of sends at the end may take this long; the lesson's own file is saved already.
constexpr std::chrono::seconds kLastRound{5};

// The teacher's stop and the time of the last key, between the lesson's screen services and its notes.
class TeachersStop : public manyfold::OutsideInput {
 public:
  explicit TeachersStop(manyfold::ProgressSender& notes) : notes_(notes) {}
  bool stopAtOnceAsked() override { return notes_.takeStopAsked(); }
  void keyCame() override { notes_.keyPressed(); }

 private:
  manyfold::ProgressSender& notes_;
};

// Sending to the class server: the server (from the class client's module), the worker that sends, the
// lesson's folder that hands each saved file to the worker, and the lesson's progress notes with the
// teacher's stop in their answers.
struct ClassSending {
  std::unique_ptr<manyfold::ClassServer> server;
  manyfold::BackgroundSender sender;
  manyfold::SendingFolder folder;
  manyfold::ProgressSender notes;
  TeachersStop teachersStop;

  ClassSending(std::unique_ptr<manyfold::ClassServer> loaded, manyfold::ScoreFolder& localFolder)
      : server(std::move(loaded)),
        sender(*server, manyfold::RetrySchedule{}),
        folder(localFolder, [this](const std::string& name, const std::string& bytes) { sender.send(name, bytes); }),
        notes(*server, manyfold::makeRunId),
        teachersStop(notes) {}
};

void reportUnsent(const std::vector<manyfold::UnsentFile>& unsent, const std::string& server,
                  const std::string& folder) {
  for (const manyfold::UnsentFile& file : unsent) {
    std::cerr << "manyfold: the score file \"" << file.name << "\" was not sent to the class server " << server << " ("
              << file.reason << "); it is saved in " << folder << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  manyfold::useMessageLanguage();
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const manyfold::CommandLine line = manyfold::parseCommandLine(arguments);
  using Action = manyfold::CommandLine::Action;
  if (line.action != Action::RunLesson && line.action != Action::ShowSettings) return answerWithoutLesson(line);

  manyfold::Settings settings = manyfold::builtInSettings();
  if (auto problem = manyfold::readSettingsFiles(manyfold::settingsFiles(std::getenv), settings)) {
    if (line.action == Action::ShowSettings) return report(*problem);
    return reportBeforeLesson(*problem, line.frontEnd);
  }
  for (const std::string& notTaken : manyfold::applyCommandLine(line, settings)) {
    std::cerr << "manyfold: " << notTaken << '\n';
  }
  if (!settings.language.value.empty()) manyfold::useMessageLanguage(settings.language.value);
  if (line.action == Action::ShowSettings) {
    manyfold::writeSettings(settings, std::cout);
    // The lesson would refuse to start with this folder: say so now, beside the settings that name it.
    if (!settings.folder.value.empty()) {
      manyfold::CurrentFolder folder(settings.folder.value);
      if (const manyfold::Status takes = manyfold::checkFolderTakesFiles(folder); !takes) {
        std::cout << "# "
                  << manyfold::filled(manyfold::translated("the folder {} cannot take score files: {}; the lesson "
                                                           "will not start"),
                                      {folder.path(), takes.message()})
                  << "\n";
      }
    }
    return 0;
  }
  const manyfold::FrontEndChoice frontEndChoice = manyfold::frontEndOf(settings);

  manyfold::ignoreFileSizeSignal();  // before any front end starts a thread that would not inherit it

  // A class folder that cannot take the score file is told before the lesson, not after it. The folder is
  // made absolute at once, so that it stays the same folder whatever the current folder becomes.
  const std::string& classFolder = settings.folder.value;
  manyfold::CurrentFolder folder(classFolder.empty() ? "." : classFolder);
  if (!classFolder.empty()) {
    if (const manyfold::Status takes = manyfold::checkFolderTakesFiles(folder); !takes) {
      return reportBeforeLesson("cannot save score files in " + folder.path() + ": " + takes.message(), frontEndChoice);
    }
  }

  std::unique_ptr<ClassSending> sending;
  const std::string& classServer = settings.classServer.value;
  if (!classServer.empty()) {
    manyfold::ReadResult<manyfold::ClassServerAddress> address = manyfold::parseClassServerAddress(classServer);
    if (!address.value) return reportBeforeLesson(address.problem, frontEndChoice);
    std::string loadError;
    std::unique_ptr<manyfold::ClassServer> server =
        manyfold::loadClassServer(classServer, *address.value, manyfold::makeRunId(), loadError);
    if (!server) return reportBeforeLesson(loadError, frontEndChoice);
    sending = std::make_unique<ClassSending>(std::move(server), folder);
  }
  manyfold::ScoreFolder& lessonFolder = sending ? static_cast<manyfold::ScoreFolder&>(sending->folder) : folder;

  std::string error;
  FrontEnd frontEnd = openFrontEnd(frontEndChoice, error);
  if (!frontEnd.device) return report(error);

  // Reports written while the terminal shows the lesson wait until the terminal is given back.
  std::ostringstream heldReports;
  std::ostream& reports = frontEnd.drawsOnTheTerminal ? heldReports : std::cerr;
  manyfold::PathPrograms programs(settings.programMenu.value);
  manyfold::LessonEnd end{};
  std::string failure;
  try {
    manyfold::ScreenServices screen(*frontEnd.device);
    manyfold::SystemClock clock;
    manyfold::StreamErrorReport errorReport(reports);
    manyfold::Lesson lesson{screen, clock, lessonFolder, programs, errorReport, {}};
    lesson.speech = manyfold::speechOf(settings);
    lesson.accommodations = manyfold::accommodationsOf(settings);
    if (sending) {
      lesson.progress = &sending->notes;
      screen.setOutsideInput(&sending->teachersStop);
    }
    end = manyfold::runLesson(lesson);
  } catch (const std::exception& caught) {
    failure = caught.what();
  }
  frontEnd.device.reset();  // the terminal or the window is given back before anything else starts
  std::cerr << heldReports.str();
  if (sending) reportUnsent(sending->sender.finish(kLastRound), sending->server->address(), folder.path());
  if (!failure.empty()) return report(failure);
  switch (end) {
    case manyfold::LessonEnd::ReturnToSystem: return 0;
    case manyfold::LessonEnd::FailureReported: return 1;
    case manyfold::LessonEnd::ProgramMenu:
      return report(manyfold::replaceProgram(manyfold::kProgramMenuName, programs));
  }
  return 0;
}
