// The start: the command line, the folder's check (a save's first step, undone), the page's files, the
// key, the port; then the addresses and the QR code on the terminal, and the server until a stop signal.
#include "class/class_command.h"

#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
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

// Takes the class server from its arguments to its exit status. Each stage of the start needs the
// one before: the parsed line gives the folder, the folder's absolute path picks the key file, and
// the port that was really opened goes into the printed addresses. A stage that fails writes one
// message to the error stream and ends the run with the failure status. Once the server listens,
// this thread serves while a second one waits for the stop signal, and both share the server
// object until they are joined.
std::optional<std::string> folderProblem(const std::string& folder) {
  std::error_code failure;
  if (!std::filesystem::is_directory(folder, failure)) return "it is not a folder, or it does not exist";
  // The first check cannot tell whether files can be written there, so a trial on the folder
  // itself follows and its message becomes the reason shown.
  CurrentFolder target(folder);
  if (const Status takes = checkFolderTakesFiles(target); !takes) return takes.message();
  return std::nullopt;
}

// The kernel's link names the running binary even when the program was found through PATH; the
// name it was started with, made absolute from the current folder, serves when the link cannot be
// read.
std::filesystem::path programPath(const std::string& program) {
  std::error_code failure;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failure);
  return failure ? std::filesystem::absolute(program, failure) : self;
}

// An unset variable and an empty one both give an empty string, which stateFolder takes as not
// given; building a string from a null pointer would be undefined.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string{} : value;
}

std::filesystem::path keyFileOf(const ClassOptions& options, const std::string& folder) {
  if (!options.keyFile.empty()) return absoluteFolderPath(std::filesystem::current_path().string(), options.keyFile);
  std::string home = environment("HOME");
  // A service may start without HOME. The account is looked up by its effective user id, the same
  // id that must own a kept key file.
  if (home.empty()) {
    if (const passwd* account = ::getpwuid(::geteuid())) home = account->pw_dir;
  }
  // The folder must already be absolute here: the file's name is a digest of the path's text, so
  // another spelling of the path would find another key.
  return keyFileFor(stateFolder({environment("STATE_DIRECTORY"), environment("XDG_STATE_HOME"), home}), folder);
}

// Every connection is a file descriptor: as many as the account may have, for a room of tablets.
void raiseOpenFileLimit() {
  rlimit files{};
  // Raises the soft limit to the hard one, which needs no privilege: 1024 of 4096 becomes 4096. If
  // either call fails, the server runs with the limit it has.
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
}

void printAddresses(const std::vector<std::string>& students, const std::string& teacher, std::ostream& out) {
  for (const std::string& address : students) out << "students: " << address << "\n";
  out << "teacher: " << teacher << "\n";
  // The code holds the first student address alone; when it cannot be made, the addresses in text
  // are still printed.
  if (const auto modules = qrModules(students.front())) out << "\n" << terminalQr(*modules);
  out << "\nPress Ctrl+C to stop the class server; the files being sent are saved first.\n" << std::flush;
}

}  // namespace

// The stop signals must be blocked before this is called, since threads started here inherit the
// mask and sigwait needs the signals blocked.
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
  // Checked before the key is looked up, so a mistyped folder leaves no key file behind.
  if (const auto problem = folderProblem(folder)) {
    errors << "manyfold-class: cannot save score files in the folder " << folder << ": " << *problem << "\n";
    return kClassFailed;
  }
  LoadedSite loaded = loadWebSite(siteFolderFor(programPath(program), MANYFOLD_WEB_SITE));
  if (!loaded.site) {
    errors << "manyfold-class: " << loaded.problem << "\n";
    return kClassFailed;
  }
  const std::filesystem::path keyFile = keyFileOf(options, folder);
  const Result<std::string> key = lastingKey(keyFile, options.newKey);
  if (!key) {
    errors << "manyfold-class: " << key.message() << "\n";
    return kClassFailed;
  }
  raiseOpenFileLimit();
  Result<std::unique_ptr<ClassServer>> opened =
      ClassServer::open({folder, std::move(*loaded.site), *key, {}, {}, options.sectionNames});
  if (!opened) {
    errors << "manyfold-class: the class folder " << folder << ": " << opened.message() << "\n";
    return kClassFailed;
  }
  ClassServer& server = **opened;
  // With port 0 the system picks the port, so the addresses below are built from the result and
  // not from the option.
  const Result<int> port = server.start(options.bindAddress, options.port);
  if (!port) {
    errors << "manyfold-class: " << port.message() << "\n";
    return kClassFailed;
  }
  std::vector<std::string> students;
  for (const std::string& address : reachableAddresses(options.bindAddress))
    students.push_back(studentAddress(address, *port));
  server.setStudentAddresses(students);
  printAddresses(students, students.front() + "teacher?key=" + *key, out);
  out << "The teacher's key is kept in " << keyFile.string() << " (--new-key makes a new one).\n" << std::flush;

  // An ordinary thread takes the signal, so stop() may do work that a signal handler must not.
  std::thread stopper([&] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.stop();
  });
  server.serveUntilStopped();
  // A listen that ended by itself leaves the waiting thread a stop signal of its own to take.
  ::kill(::getpid(), SIGTERM);
  // The thread holds references to the server and the signal set, so it must end before this
  // function returns and destroys the server.
  stopper.join();
  out << "The class server has stopped.\n";
  return kClassDone;
}

}  // namespace manyfold
