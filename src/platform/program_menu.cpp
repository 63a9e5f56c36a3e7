/*
 * Turns a program name into a list of paths, takes the first one that is a regular, executable
 * file, and puts that program in place of the running process with execv. The candidates come from
 * the name, then from its lower-case form, crossed with the PATH folders. A failed search comes
 * back as text that the replacing step wraps in its own message. A successful replacement does not
 * return, so the code after execv runs on failure alone.
 */
#include "platform/program_menu.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace manyfold {

namespace {
// The PATH that execvp would use when the environment has none.
constexpr std::string_view kDefaultPath = "/bin:/usr/bin";

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char character) { return static_cast<char>(std::tolower(character)); });
  return lower;
}

std::vector<std::string_view> pathFolders(std::string_view pathVariable) {
  std::vector<std::string_view> folders;
  for (std::size_t start = 0;;) {
    const std::size_t end = pathVariable.find(':', start);
    // In the last round `end` is npos, and substr cuts the oversized count down to the rest of the
    // text. An empty PATH gives one empty folder.
    folders.push_back(pathVariable.substr(start, end - start));
    if (end == std::string_view::npos) return folders;
    start = end + 1;
  }
}

bool isRunnableFile(const std::string& file) {
  struct stat status {};
  return ::stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(file.c_str(), X_OK) == 0;
}
}  // namespace

std::vector<std::string> programCandidates(std::string_view name, std::string_view pathVariable) {
  std::vector<std::string> spellings{std::string(name)};
  // A name already in lower case is not tried twice. "Menu" with "/bin:/usr/bin" gives /bin/Menu,
  // /usr/bin/Menu, /bin/menu, /usr/bin/menu.
  if (lowerCase(name) != name) spellings.push_back(lowerCase(name));
  std::vector<std::string> candidates;
  for (const std::string& spelling : spellings) {
    if (spelling.find('/') != std::string::npos) {
      candidates.push_back(spelling);
      continue;
    }
    for (const std::string_view folder : pathFolders(pathVariable)) {
      if (folder.starts_with('/')) candidates.push_back(std::string(folder) + "/" + spelling);
    }
  }
  return candidates;
}

FoundProgram PathPrograms::find(const std::string& name) {
  const std::string& command = name == kProgramMenuName ? programMenuCommand_ : name;
  const char* pathVariable = std::getenv("PATH");
  for (const std::string& candidate : programCandidates(command, pathVariable ? pathVariable : kDefaultPath)) {
    if (isRunnableFile(candidate)) return {candidate, ""};
  }
  if (command.find('/') != std::string::npos) return {"", command + " is not a program this account may run"};
  // The caller's message names only `name`, so the command set in its place has to be named here.
  if (command != name) return {"", command + " is not on the PATH, in capitals or in lower case"};
  return {"", "it is not on the PATH, in capitals or in lower case"};
}

// An ignored signal stays ignored in the program that takes over, so the one this program ignores for its
// own saves is given its default back first.
std::string replaceProgram(const std::string& name, PathPrograms& programs) {
  const FoundProgram found = programs.find(name);
  if (found.file.empty()) return "cannot start the program menu " + name + ": " + found.failure;
  const auto ownDisposition = std::signal(SIGXFSZ, SIG_DFL);
  const std::string programName = std::filesystem::path(found.file).filename().string();
  char* const arguments[] = {const_cast<char*>(programName.c_str()), nullptr};
  ::execv(found.file.c_str(), arguments);
  // Read errno before calling signal again, which may change it.
  const std::string reason = std::strerror(errno);
  std::signal(SIGXFSZ, ownDisposition);
  return "cannot start the program menu " + name + ": " + reason;
}

}  // namespace manyfold
