// The report's output file on a real disk: written whole through a temporary file, or not at all, whatever
// stops the writing part way (a limit on file size, a folder that is not there); the failure has its code,
// and nothing is left behind.
#include "report/safe_output.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>

#include "harness/temporary_folder.h"
#include "report/report_command.h"
#include "support/child_process.h"
#include "support/command_output.h"
#include "support/result_printing.h"

namespace manyfold {
namespace {

namespace fs = std::filesystem;
using testing::contentsOf;
using testing::inChildProcess;

// Larger than the writer's buffer, so that it reaches the disk in several writes.
const std::string kPage = std::string(200'000, 'P') + "\n";

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Writes the page with `limit` bytes as the largest file this process may write, in a child process.
std::string writeUnderFileSizeLimit(const fs::path& target, rlim_t limit) {
  return inChildProcess([&] {
           ::signal(SIGXFSZ, SIG_IGN);  // as main does, so that the write fails instead of ending the program
           const rlimit bound{limit, limit};
           if (::setrlimit(RLIMIT_FSIZE, &bound) != 0) return std::string("no limit on file size");
           return describe(writeOutputFile(target, [](std::ostream& out) { out << kPage; }));
         })
      .said;
}

TEST(WriteOutputFileTest, APageIsWrittenWholeAndNothingElseIsLeft) {
  testing::TemporaryFolder scratch{"manyfold-output"};
  const fs::path page = scratch.path() / "class.html";
  std::ofstream(page) << "THE LAST PAGE";
  EXPECT_EQ(writeOutputFile(page, [](std::ostream& out) { out << kPage; }), Status::success());
  EXPECT_EQ(contentsOf(page), kPage);
  EXPECT_EQ(namesIn(scratch.path()), std::set<std::string>{"class.html"});
}

TEST(WriteOutputFileTest, AWriteStoppedPartWayLeavesTheLastPageAndSaysWhy) {
  struct Case {
    std::string what;
    rlim_t limit;
  };
  for (const Case& c : {Case{"within the first buffer", 1000}, Case{"after the first buffers", 150'000}}) {
    testing::TemporaryFolder scratch{"manyfold-output"};
    const fs::path page = scratch.path() / "class.html";
    std::ofstream(page) << "THE LAST PAGE";
    EXPECT_EQ(writeUnderFileSizeLimit(page, c.limit), "NoSpace: File too large") << c.what;
    EXPECT_EQ(contentsOf(page), "THE LAST PAGE") << c.what;
    EXPECT_EQ(namesIn(scratch.path()), std::set<std::string>{"class.html"}) << c.what << ": no temporary file left";
  }
}

TEST(WriteOutputFileTest, AFolderThatIsNotThereIsNotThere) {
  testing::TemporaryFolder scratch{"manyfold-output"};
  EXPECT_EQ(writeOutputFile(scratch.path() / "gone" / "class.html", [](std::ostream& out) { out << kPage; }),
            Status(ResultCode::NotThere, "No such file or directory"));
}

// The whole command under the limit: the page is not written, the status says so, and the reason is given.
TEST(WriteOutputFileTest, TheReportUnderALimitOnFileSizeEndsWithStatusTwoAndTheReason) {
  testing::TemporaryFolder scratch{"manyfold-output"};
  const fs::path folder = scratch.path() / "class";
  fs::create_directory(folder);
  std::ofstream(folder / "AANNA.KVX") << "NOT A SCORE FILE, STILL A FOLDER TO REPORT\r\n";
  const fs::path page = scratch.path() / "class.html";
  std::ofstream(page) << "THE LAST PAGE";
  const testing::ChildOutcome run = inChildProcess([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit bound{100, 100};
    ::setrlimit(RLIMIT_FSIZE, &bound);
    std::ostringstream out;
    std::ostringstream errors;
    const int status = runReport({"--html", page.string(), folder.string()}, 80, out, errors);
    return std::to_string(status) + "\n" + out.str() + errors.str();
  });
  EXPECT_TRUE(run.said.starts_with(std::to_string(kReportFailed) + "\n")) << run.said;
  EXPECT_NE(run.said.find("manyfold-report: cannot write " + page.string() + ": File too large\n"), std::string::npos)
      << run.said;
  EXPECT_EQ(run.said.find("Written:"), std::string::npos) << run.said;
  EXPECT_EQ(contentsOf(page), "THE LAST PAGE");
}

}  // namespace
}  // namespace manyfold
