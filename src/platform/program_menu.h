#pragma once
// Finding another program on the PATH by its name, or else by its name in lower case, and replacing this
// program by it. The teacher's menu finds the program menu first, so that it can still say on the screen
// when there is none; main replaces this program by it once the screen is given back.
#include <string>
#include <string_view>
#include <vector>

#include "seams/program_finder.h"

namespace manyfold {

// The files that a name may start, in the order they are tried: the name in every folder of `pathVariable`,
// then the name in lower case in every folder. An empty folder in the PATH is the working folder; a name
// with a "/" is a file already.
std::vector<std::string> programCandidates(std::string_view name, std::string_view pathVariable);

// The first candidate that is a file this user may run, from the PATH of the environment.
class PathPrograms : public ProgramFinder {
 public:
  FoundProgram find(const std::string& name) override;
};

// Returns only when the program could not be started, with the reason.
std::string replaceProgram(const std::string& name);

}  // namespace manyfold
