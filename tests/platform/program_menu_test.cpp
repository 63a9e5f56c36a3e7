// Finding the program menu and starting it in place of this program: found on the PATH by its name, or else
// by its name in lower case, and given nothing else; when it cannot be started, the reason comes back.
// Programs that do start run in a child process, so that the test process is never replaced.
#include "platform/program_menu.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness/temporary_folder.h"
#include "platform/current_folder.h"

namespace {

namespace fs = std::filesystem;

class ProgramMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* path = std::getenv("PATH")) savedPath = path;
  }
  void TearDown() override { ::setenv("PATH", savedPath.c_str(), 1); }

  // A program that writes its own name, the number of its arguments and the signals it ignores into `ran`.
  void installProgram(const std::string& name) {
    const fs::path program = folder / name;
    std::ofstream(program) << "#!/bin/sh\necho \"" << name << " $#\" > '" << (folder / "ran").string() << "'\n"
                           << "while read -r key value; do [ \"$key\" = SigIgn: ] && echo \"$key $value\"; done"
                           << " < /proc/$$/status >> '" << (folder / "ran").string() << "'\nexit 0\n";
    fs::permissions(program, fs::perms::owner_all);
  }

  // The first line of `ran`: the name and the number of arguments.
  std::string ran() const {
    std::ifstream file(folder / "ran");
    std::string line;
    std::getline(file, line);
    return line + "\n";
  }

  // Whether the program that ran ignored SIGXFSZ.
  bool ranIgnoringFileSizeSignal() const {
    std::ifstream file(folder / "ran");
    std::string line;
    while (std::getline(file, line)) {
      if (line.starts_with("SigIgn:")) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGXFSZ - 1) & 1) != 0;
    }
    ADD_FAILURE() << "no SigIgn line";
    return true;
  }

  // The exit status of a child that asks for the program menu with only `folder` on its PATH.
  int replaceInChild() {
    const pid_t child = ::fork();
    if (child == 0) {
      ::setenv("PATH", folder.c_str(), 1);
      manyfold::ignoreFileSizeSignal();  // as main does
      manyfold::PathPrograms programs;
      manyfold::replaceProgram("VORNEXA", programs);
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
  EXPECT_FALSE(ranIgnoringFileSizeSignal()) << "the program menu must get the signal's default back";
}

TEST_F(ProgramMenuTest, ElseTheNameInLowerCase) {
  installProgram("vornexa");
  EXPECT_EQ(replaceInChild(), 0);
  EXPECT_EQ(ran(), "vornexa 0\n");
}

TEST_F(ProgramMenuTest, AProgramMenuThatCannotBeFoundGivesTheReason) {
  ::setenv("PATH", folder.c_str(), 1);  // an empty folder: nothing can be started, so nothing is replaced
  manyfold::PathPrograms programs;
  EXPECT_EQ(manyfold::replaceProgram("VORNEXA", programs),
            "cannot start the program menu VORNEXA: it is not on the PATH, in capitals or in lower case");
}

TEST(ProgramCandidates, TheNameInEveryFolderOfThePathThenTheNameInLowerCase) {
  using Files = std::vector<std::string>;
  struct Case {
    std::string name;
    std::string path;
    Files candidates;
  };
  const Case cases[] = {
      {"VORNEXA", "/usr/local/bin:/usr/bin",
       Files{"/usr/local/bin/VORNEXA", "/usr/bin/VORNEXA", "/usr/local/bin/vornexa", "/usr/bin/vornexa"}},
      {"VORNEXA", "/opt/school/", Files{"/opt/school//VORNEXA", "/opt/school//vornexa"}},
      // Empty and relative entries would be the folder the lesson was started in: passed over.
      {"VORNEXA", ":/bin", Files{"/bin/VORNEXA", "/bin/vornexa"}},
      {"VORNEXA", "", Files{}},
      {"VORNEXA", ".:bin:/usr/bin:", Files{"/usr/bin/VORNEXA", "/usr/bin/vornexa"}},
      {"vornexa", "/bin", Files{"/bin/vornexa"}},  // already in lower case: tried once
      {"./VORNEXA", "/bin", Files{"./VORNEXA", "./vornexa"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(manyfold::programCandidates(c.name, c.path), c.candidates) << c.name << " on [" << c.path << "]";
  }
}

TEST_F(ProgramMenuTest, TheFinderTakesTheFirstFileThatMayRunAndSaysWhyWhenThereIsNone) {
  const fs::path other = scratch.path() / "other";
  fs::create_directory(other);
  ::setenv("PATH", (folder.string() + ":" + other.string()).c_str(), 1);
  manyfold::PathPrograms finder;
  EXPECT_EQ(finder.find("VORNEXA").file, "") << "nothing installed";
  EXPECT_EQ(finder.find("VORNEXA").failure, "it is not on the PATH, in capitals or in lower case");

  std::ofstream(folder / "VORNEXA") << "not a program\n";  // may not run: passed over
  fs::create_directory(folder / "vornexa");                // a folder of that name: passed over too
  EXPECT_EQ(finder.find("VORNEXA").file, "");

  const fs::path lower = other / "vornexa";
  std::ofstream(lower) << "#!/bin/sh\n";
  fs::permissions(lower, fs::perms::owner_all);
  EXPECT_EQ(finder.find("VORNEXA").file, lower.string());
}

TEST_F(ProgramMenuTest, AProgramPlantedInTheStartFolderIsNeverFound) {
  installProgram("VORNEXA");
  const fs::path saved = fs::current_path();
  fs::current_path(folder);
  ::setenv("PATH", ":.:/nonexistent", 1);
  manyfold::PathPrograms finder;
  const manyfold::FoundProgram found = finder.find("VORNEXA");
  fs::current_path(saved);
  EXPECT_EQ(found.file, "");
}

TEST_F(ProgramMenuTest, TheProgramMenuSettingNamesAnotherCommand) {
  installProgram("school-menu");
  ::setenv("PATH", folder.c_str(), 1);
  struct Case {
    std::string command;
    manyfold::FoundProgram found;
  };
  const Case cases[] = {
      {"school-menu", {(folder / "school-menu").string(), ""}},
      {(folder / "school-menu").string(), {(folder / "school-menu").string(), ""}},
      {"other-menu", {"", "other-menu is not on the PATH, in capitals or in lower case"}},
      {"/nonexistent/menu", {"", "/nonexistent/menu is not a program this account may run"}},
  };
  for (const Case& c : cases) {
    manyfold::PathPrograms finder(c.command);
    const manyfold::FoundProgram found = finder.find("VORNEXA");
    EXPECT_EQ(found.file, c.found.file) << c.command;
    EXPECT_EQ(found.failure, c.found.failure) << c.command;
  }
}

}  // namespace
