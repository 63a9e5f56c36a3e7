#pragma once
// Finding another program on the PATH by its name, or else by its name in lower case, and replacing this
// program by it. The teacher's menu finds the program menu first, so that it can still say on the screen
// when there is none; main replaces this program by it once the screen is given back. Only absolute PATH
// folders are searched, so a program planted in whatever folder the lesson started in is never run.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lesson/lesson.h"
#include "seams/program_finder.h"

namespace manyfold {

// The files that a name may start, in the order they are tried: the name in every absolute folder of
// `pathVariable`, then the name in lower case in every such folder. Empty and relative PATH entries are
// passed over; a name with a "/" is a file already.
std::vector<std::string> programCandidates(std::string_view name, std::string_view pathVariable);

// The first candidate that is a file this user may run, from the PATH of the environment. The program menu
// may be given another command (the `program-menu` setting): a name looked for in its place, or a full path.
class PathPrograms : public ProgramFinder {
 public:
  explicit PathPrograms(std::string programMenuCommand = kProgramMenuName)
      : programMenuCommand_(std::move(programMenuCommand)) {}
  FoundProgram find(const std::string& name) override;

 private:
  std::string programMenuCommand_;
};

// Returns only when the program could not be started, with the reason.
std::string replaceProgram(const std::string& name, PathPrograms& programs);

}  // namespace manyfold
