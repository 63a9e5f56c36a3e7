/*
 * Starts a program with fork and exec, either on a new pseudo-terminal or with its output appended
 * to a log file, and later waits for it or kills it. The constructor prepares the argument and
 * environment arrays before forking, and the child goes straight on to becomeProgram, which never
 * returns. Afterwards hasEnded is the one place that reaps the child; waitForEnd polls it, and
 * stop and the destructor build on that.
 */
#include "table/child_process.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace manyfold::bench {

namespace {
// Names are compared up to and including the '=', so a setting TERM=xterm replaces an inherited
// TERM=vt100 but leaves TERMINFO=/x alone.
std::vector<std::string> environmentWith(const std::vector<std::string>& settings) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const bool replaced = std::ranges::any_of(settings, [&](const std::string& setting) {
      return text.substr(0, text.find('=') + 1) == setting.substr(0, setting.find('=') + 1);
    });
    if (!replaced) environment.emplace_back(text);
  }
  environment.insert(environment.end(), settings.begin(), settings.end());
  return environment;
}

// The array points into the strings and ends with the null that execve expects, so `texts` must
// outlive it and stay unchanged.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void becomeProgram(const Launch& launch, pid_t driver, char** arguments, char** environment) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // If the driver died before prctl took effect, no death signal will come; a changed parent id
  // reveals that.
  if (getppid() != driver) _exit(127);
  // Clearing close-on-exec here, in the child, leaves the flag on the driver's own descriptor as
  // it was.
  if (launch.inheritedDescriptor) fcntl(*launch.inheritedDescriptor, F_SETFD, 0);
  if (chdir(launch.folder.c_str()) != 0) _exit(127);
  execve(arguments[0], arguments, environment);
  _exit(127);
}

int openOrFail(const std::string& path, int flags) {
  const int descriptor = open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (descriptor < 0) throw MeasurementFailed{"cannot open " + path + ": " + std::strerror(errno)};
  return descriptor;
}
}  // namespace

std::optional<std::string> findOnPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "/usr/bin:/bin";
  while (!folders.empty()) {
    const std::size_t end = std::min(folders.find(':'), folders.size());
    const std::filesystem::path candidate = std::filesystem::path(folders.substr(0, end)) / program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    // With /a:/b the first pass drops three characters and leaves /b; the cap keeps the last pass
    // from removing more than is there.
    folders.remove_prefix(std::min(end + 1, folders.size()));
  }
  return std::nullopt;
}

ChildProcess::ChildProcess(const Launch& launch)
    : name_(std::filesystem::path(launch.command.at(0)).filename().string()) {
  std::vector<std::string> command = launch.command;
  std::vector<std::string> environment = environmentWith(launch.settings);
  std::vector<char*> arguments = pointersTo(command);
  std::vector<char*> environmentPointers = pointersTo(environment);
  const pid_t driver = getpid();
  startedAt_ = Clock::now();
  if (launch.console == Console::PseudoTerminal) {
    winsize size{static_cast<unsigned short>(kTerminalRows), static_cast<unsigned short>(kTerminalColumns), 0, 0};
    pid_ = forkpty(&terminal_, nullptr, nullptr, &size);
    if (pid_ == 0) becomeProgram(launch, driver, arguments.data(), environmentPointers.data());
    if (terminal_ >= 0) fcntl(terminal_, F_SETFD, FD_CLOEXEC);  // later children must not keep it open
  } else {
    const int input = openOrFail("/dev/null", O_RDONLY);
    const int log = openOrFail(launch.logFile, O_WRONLY | O_CREAT | O_APPEND);
    pid_ = fork();
    if (pid_ == 0) {
      // The copies dup2 makes lack close-on-exec, so these three survive the exec while `input`
      // and `log` themselves close.
      dup2(input, STDIN_FILENO);
      dup2(log, STDOUT_FILENO);
      dup2(log, STDERR_FILENO);
      becomeProgram(launch, driver, arguments.data(), environmentPointers.data());
    }
    close(input);
    close(log);
  }
  if (pid_ < 0) throw MeasurementFailed{"cannot start " + name_ + ": " + std::strerror(errno)};
}

ChildProcess::~ChildProcess() {
  stop();
  if (terminal_ >= 0) close(terminal_);
}

bool ChildProcess::hasEnded() {
  if (ended_) return true;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
  // Once the child is reaped its pid may be reused, so this flag keeps later calls from waiting on
  // it or signalling it.
  ended_ = true;
  exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return true;
}

bool ChildProcess::waitForEnd(Duration limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  while (!hasEnded()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void ChildProcess::stop(Duration grace) {
  if (hasEnded()) return;
  kill(pid_, SIGTERM);
  if (waitForEnd(grace)) return;
  kill(pid_, SIGKILL);
  waitForEnd(std::chrono::seconds(5));
}

}  // namespace manyfold::bench
