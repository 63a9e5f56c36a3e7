// manyfold-class's command line: what each line asks for, and the reason a wrong one is refused.
#include "class/class_options.h"

#include <gtest/gtest.h>

#include <fstream>

#include "harness/temporary_folder.h"

namespace {

// Checks how manyfold-class reads its command line, with parseClassLine turning a list of words
// into a command, options and, for a wrong line, a problem. The first test goes through a table of
// these cases and compares the options only when the command is Serve. The second follows the
// sections' names from the command line and a file into the options, where sectionName looks them
// up.
struct LineCase {
  std::vector<std::string> arguments;
  manyfold::ClassCommand command;
  std::string folder;
  int port;
  std::string bindAddress;
  std::string problemPart;
};

TEST(ClassOptionsTest, EachLineGivesItsCommandOrTheReasonItIsWrong) {
  using manyfold::ClassCommand;
  // Port 0 is accepted, while 65536, one above the highest port, and 80x, which only begins as a
  // number, are refused. In the --help case the x after --port would be wrong by itself, but help
  // is still the answer. Serve lines that leave out the port or the address show the defaults,
  // 8080 and 0.0.0.0.
  const std::vector<LineCase> cases{
      {{"--folder", "class"}, ClassCommand::Serve, "class", 8080, "0.0.0.0", ""},
      {{"--folder=class", "--port=9000", "--bind=127.0.0.1"}, ClassCommand::Serve, "class", 9000, "127.0.0.1", ""},
      {{"--port", "0", "--folder", "c"}, ClassCommand::Serve, "c", 0, "0.0.0.0", ""},
      {{"--help", "--port", "x"}, ClassCommand::Help, "", 8080, "0.0.0.0", ""},
      {{"--version"}, ClassCommand::Version, "", 8080, "0.0.0.0", ""},
      {{}, ClassCommand::Wrong, "", 8080, "0.0.0.0", "--folder DIR is needed"},
      {{"--folder"}, ClassCommand::Wrong, "", 8080, "0.0.0.0", "--folder needs a value"},
      {{"--folder", "c", "--port", "65536"}, ClassCommand::Wrong, "", 8080, "0.0.0.0", "--port needs a number"},
      {{"--folder", "c", "--port", "80x"}, ClassCommand::Wrong, "", 8080, "0.0.0.0", "--port needs a number"},
      {{"--folder", "c", "--bind", "school"}, ClassCommand::Wrong, "", 8080, "0.0.0.0", "--bind needs an address"},
      {{"--folder", "c", "extra"}, ClassCommand::Wrong, "", 8080, "0.0.0.0", "unknown option extra"},
  };
  for (const LineCase& c : cases) {
    const manyfold::ParsedClassLine parsed = manyfold::parseClassLine(c.arguments);
    const std::string line = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(parsed.command, c.command) << line;
    // For the other commands the folder, port and address in the table only fill their places and
    // are not compared.
    if (c.command == ClassCommand::Serve) {
      EXPECT_EQ(parsed.options.folder, c.folder) << line;
      EXPECT_EQ(parsed.options.port, c.port) << line;
      EXPECT_EQ(parsed.options.bindAddress, c.bindAddress) << line;
    }
    // Looks for a part of the message, so its other words may change. An empty part is found in
    // any text, which is why the lines that are not wrong can leave it empty.
    EXPECT_NE(parsed.problem.find(c.problemPart), std::string::npos) << line << ": " << parsed.problem;
  }
}

// The sections' names from the command line, one setting each, or from a file of such lines; the ones on the
// command line go over the file's.
TEST(ClassOptionsTest, TheSectionsNamesComeFromSettingsAndAFile) {
  const manyfold::testing::TemporaryFolder folder("class-options");
  // The temporary stream closes at the end of the statement, so the names are in the file before
  // parseClassLine opens it.
  std::ofstream(folder.path() / "names.conf") << "# the school's classes\nOPA = 7A\nOPB = 7B\n";
  const std::string names = (folder.path() / "names.conf").string();
  // The setting for opa stands before the file that also names OPA, and 7 Blue must still win, so
  // the order of the words does not decide. It also shows that a section written in small letters
  // reaches the same entry. OPB comes from the file alone and OPC from the command line alone.
  const manyfold::ParsedClassLine parsed = manyfold::parseClassLine(
      {"--folder", "c", "--section-name", "opa=7 Blue", "--section-names", names, "--section-name=OPC=7C"});
  ASSERT_EQ(parsed.command, manyfold::ClassCommand::Serve) << parsed.problem;
  EXPECT_EQ(manyfold::sectionName(parsed.options.sectionNames, "OPA"), "7 Blue");
  EXPECT_EQ(manyfold::sectionName(parsed.options.sectionNames, "OPB"), "7B");
  EXPECT_EQ(manyfold::sectionName(parsed.options.sectionNames, "OPC"), "7C");
  // Four ways to be refused: a section OPG, although its setting is written just like OPC's, an
  // empty name, a file that does not exist, and a folder given as the file.
  for (const std::vector<std::string>& wrong :
       {std::vector<std::string>{"--folder", "c", "--section-name", "OPG=7G"},
        std::vector<std::string>{"--folder", "c", "--section-name", "OPA="},
        std::vector<std::string>{"--folder", "c", "--section-names", (folder.path() / "none.conf").string()},
        std::vector<std::string>{"--folder", "c", "--section-names", folder.path().string()}}) {
    const manyfold::ParsedClassLine refused = manyfold::parseClassLine(wrong);
    EXPECT_EQ(refused.command, manyfold::ClassCommand::Wrong) << ::testing::PrintToString(wrong);
    // The start --section-name is also the start of --section-names, so one check covers the
    // problems of both options.
    EXPECT_TRUE(refused.problem.starts_with("--section-name")) << refused.problem;
  }
}

}  // namespace
