#pragma once
// Finding the program that a name starts (the program menu), so that the teacher's menu knows, while it can
// still show a screen, whether handing over will work. The start itself is main's, once the screen is given
// back. The real finder looks on the PATH (platform/); ListedPrograms (beside this file) stands in for it.
#include <string>

namespace manyfold {

// The program file that a name starts, or why there is none.
struct FoundProgram {
  std::string file;     // empty when there is none
  std::string failure;  // in words a teacher can act on
};

class ProgramFinder {
 public:
  virtual ~ProgramFinder() = default;
  virtual FoundProgram find(const std::string& name) = 0;
};

}  // namespace manyfold
