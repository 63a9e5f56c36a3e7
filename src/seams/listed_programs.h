#pragma once
// The program finder's in-memory twin: the programs a test lists, by name, with their files.
#include <map>
#include <string>
#include <utility>

#include "seams/program_finder.h"

namespace manyfold {

class ListedPrograms : public ProgramFinder {
 public:
  explicit ListedPrograms(std::map<std::string, std::string> listed = {}) : files(std::move(listed)) {}

  std::map<std::string, std::string> files;  // name -> program file

  FoundProgram find(const std::string& name) override {
    const auto listed = files.find(name);
    if (listed == files.end()) return {"", "no program of that name is installed"};
    return {listed->second, ""};
  }
};

}  // namespace manyfold
