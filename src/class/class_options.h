#pragma once
// manyfold-class's command line: the class folder, the port and the address to listen on. The folder is
// checked at start, so that a teacher learns of a wrong folder before the first student sends a file.
#include <optional>
#include <string>
#include <vector>

#include "report/section_names.h"

namespace manyfold {

inline constexpr int kDefaultClassPort = 8080;

struct ClassOptions {
  std::string folder;
  int port = kDefaultClassPort;
  std::string bindAddress = "0.0.0.0";  // every address of this computer
  std::string keyFile;                  // where the teacher's key lasts; empty: the account's state folder
  bool newKey = false;                  // a new teacher's key in place of the kept one
  SectionNames sectionNames;            // the school's names of the sections, from --section-name and --section-names
};

enum class ClassCommand { Serve, Help, Version, Wrong };

struct ParsedClassLine {
  ClassCommand command = ClassCommand::Wrong;
  ClassOptions options;
  std::string problem;  // for Wrong: what is wrong with the line, in words
};

// Reads the arguments (without the program's name).
ParsedClassLine parseClassLine(const std::vector<std::string>& arguments);

// The help text of --help.
extern const char* const kClassUsage;

}  // namespace manyfold
