// The start: the command line, the folder's check (a save's first step, undone), the page's files, the
// key, the port; then the addresses and the QR code on the terminal, and the server until a stop signal.
#include "class/class_command.h"

#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <thread>

#include "class/access_key.h"
#include "class/class_options.h"
#include "class/class_server.h"
#include "class/qr_code.h"
#include "class/reachable_addresses.h"
#include "messages/messages.h"
#include "platform/current_folder.h"
#include "scorefile/folder_save.h"

namespace manyfold {

namespace {

std::optional<std::string> folderProblem(const std::string& folder) {
  std::error_code failure;
  if (!std::filesystem::is_directory(folder, failure)) return "it is not a folder, or it does not exist";
  CurrentFolder target(folder);
  if (const Status takes = checkFolderTakesFiles(target); !takes) return takes.message();
  return std::nullopt;
}

std::filesystem::path programPath(const std::string& program) {
  std::error_code failure;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failure);
  return failure ? std::filesystem::absolute(program, failure) : self;
}

void printAddresses(const std::vector<std::string>& students, const std::string& teacher, std::ostream& out) {
  for (const std::string& address : students) out << "students: " << address << "\n";
  out << "teacher: " << teacher << "\n";
  if (const auto modules = qrModules(students.front())) out << "\n" << terminalQr(*modules);
  out << "\nPress Ctrl+C to stop the class server; the files being sent are saved first.\n" << std::flush;
}

}  // namespace

int runClassServer(const std::vector<std::string>& arguments, const std::string& program, const sigset_t& stopSignals,
                   std::ostream& out, std::ostream& errors) {
  const ParsedClassLine line = parseClassLine(arguments);
  switch (line.command) {
    case ClassCommand::Help: out << translated(kClassUsage); return kClassDone;
    case ClassCommand::Version: out << "manyfold-class " << MANYFOLD_VERSION << "\n"; return kClassDone;
    case ClassCommand::Wrong:
      errors << "manyfold-class: " << line.problem << "\n" << translated(kClassUsage);
      return kClassFailed;
    case ClassCommand::Serve: break;
  }
  const ClassOptions& options = line.options;
  const std::string folder = absoluteFolderPath(std::filesystem::current_path().string(), options.folder);
  if (const auto problem = folderProblem(folder)) {
    errors << "manyfold-class: cannot save score files in the folder " << folder << ": " << *problem << "\n";
    return kClassFailed;
  }
  LoadedSite loaded = loadWebSite(siteFolderFor(programPath(program), MANYFOLD_WEB_SITE));
  if (!loaded.site) {
    errors << "manyfold-class: " << loaded.problem << "\n";
    return kClassFailed;
  }
  const std::optional<std::string> key = makeAccessKey();
  if (!key) {
    errors << "manyfold-class: the system gives no random bytes for the teacher's key\n";
    return kClassFailed;
  }
  ClassServer server({folder, std::move(*loaded.site), *key});
  std::string problem;
  const std::optional<int> port = server.bind(options.bindAddress, options.port, problem);
  if (!port) {
    errors << "manyfold-class: " << problem << "\n";
    return kClassFailed;
  }
  std::vector<std::string> students;
  for (const std::string& address : reachableAddresses(options.bindAddress))
    students.push_back(studentAddress(address, *port));
  server.setStudentAddresses(students);
  printAddresses(students, students.front() + "teacher?key=" + *key, out);

  std::thread stopper([&] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.stop();
  });
  server.listen();
  // A listen that ended by itself leaves the waiting thread a stop signal of its own to take.
  ::kill(::getpid(), SIGTERM);
  stopper.join();
  out << "The class server has stopped.\n";
  return kClassDone;
}

}  // namespace manyfold
