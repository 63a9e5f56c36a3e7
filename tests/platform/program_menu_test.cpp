// Starting the program menu in place of this program: found on the PATH by its name, or else by its name
// in lower case, and given nothing else; when it cannot be started, the reason comes back. Programs that
// do start run in a child process, so that the test process is never replaced.
#include "platform/program_menu.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

class ProgramMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* path = std::getenv("PATH")) savedPath = path;
  }
  void TearDown() override { ::setenv("PATH", savedPath.c_str(), 1); }

  // A program that writes its own name and the number of its arguments into `ran`.
  void installProgram(const std::string& name) {
    const fs::path program = folder / name;
    std::ofstream(program) << "#!/bin/sh\necho \"" << name << " $#\" > '" << (folder / "ran").string() << "'\n";
    fs::permissions(program, fs::perms::owner_all);
  }

  std::string ran() const {
    std::ifstream file(folder / "ran");
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  // The exit status of a child that asks for the program menu with only `folder` on its PATH.
  int replaceInChild() {
    const pid_t child = ::fork();
    if (child == 0) {
      ::setenv("PATH", folder.c_str(), 1);
      manyfold::replaceProgram("VORNEXA");
      ::_exit(99);  // not replaced
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  manyfold::testing::TemporaryFolder scratch{"manyfold-path"};
  const fs::path folder = scratch.path();
  std::string savedPath;
};

TEST_F(ProgramMenuTest, TheNameAsGivenComesFirst) {
  installProgram("VORNEXA");
  installProgram("vornexa");
  EXPECT_EQ(replaceInChild(), 0);
  EXPECT_EQ(ran(), "VORNEXA 0\n");
}

TEST_F(ProgramMenuTest, ElseTheNameInLowerCase) {
  installProgram("vornexa");
  EXPECT_EQ(replaceInChild(), 0);
  EXPECT_EQ(ran(), "vornexa 0\n");
}

TEST_F(ProgramMenuTest, AProgramMenuThatCannotBeFoundGivesTheReason) {
  ::setenv("PATH", folder.c_str(), 1);  // an empty folder: nothing can be started, so nothing is replaced
  const std::string report = manyfold::replaceProgram("VORNEXA");
  EXPECT_NE(report.find("VORNEXA"), std::string::npos) << report;
  EXPECT_NE(report.find("No such file or directory"), std::string::npos) << report;
}

}  // namespace
