#include "platform/program_menu.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace manyfold {

std::string replaceProgram(const std::string& name) {
  std::string lowerName = name;
  std::transform(lowerName.begin(), lowerName.end(), lowerName.begin(),
                 [](unsigned char character) { return static_cast<char>(std::tolower(character)); });
  for (const std::string& candidate : {name, lowerName}) {
    char* const arguments[] = {const_cast<char*>(candidate.c_str()), nullptr};
    execvp(candidate.c_str(), arguments);
  }
  return "cannot start the program menu " + name + ": " + std::strerror(errno);
}

}  // namespace manyfold
