// The real manyfold-report writing its page and tables while one system call of the writing fails, each call
// in turn (strace's fault injection): an output is either the old file or the whole new one, "Written" is
// said only of a whole new one, an output that stays old is named with its reason and the status says so,
// no temporary file is left, and no score file changes. Each output is flushed before it takes its name, and
// its folder after.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "harness/made_up_class.h"
#include "harness/temporary_folder.h"
#include "report/csv_tables.h"
#include "support/command_output.h"
#include "support/traced_run.h"

namespace manyfold {
namespace {

namespace fs = std::filesystem;
using testing::contentsOf;

constexpr const char* kWritingCalls = "openat,write,fchmod,fsync,close,rename";
constexpr const char* kOld = "THE OUTPUT OF AN EARLIER REPORT\n";

class ReportFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = testing::whyNoTracing()) GTEST_SKIP() << *why;
    fs::create_directories(folder);
    script::LessonPlan anna;
    anna.loginName = "ANNA";
    anna.items = {script::rightAnswers(1), script::wrongThenRight(2, "GRASSES")};
    script::LessonPlan bo = anna;
    bo.loginName = "BO";
    for (const auto& [name, bytes] : script::scoreFilesOf({anna, bo})) std::ofstream(folder / name) << bytes;
    outputs.push_back(out / "class.html");
    for (const CsvTable& table : kCsvTables) outputs.push_back(out / "tables" / table.fileName);
  }

  // The outputs as an earlier report left them, then the report run, under the failure if one is given.
  testing::TracedRun report(const std::optional<testing::InjectedFailure>& failure) {
    fs::remove_all(out);
    fs::create_directories(out / "tables");
    for (const fs::path& output : outputs) std::ofstream(output) << kOld;
    return testing::runTraced(
        {MANYFOLD_REPORT_PROGRAM, "--html", outputs[0].string(), "--csv", (out / "tables").string(), folder.string()},
        kWritingCalls, failure);
  }

  std::map<std::string, std::string> scoreFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) files[entry.path().string()] = contentsOf(entry.path());
    return files;
  }

  testing::TemporaryFolder scratch{"manyfold-report-faults"};
  const fs::path folder = scratch.path() / "class";
  const fs::path out = scratch.path() / "out";
  std::vector<fs::path> outputs;
};

TEST_F(ReportFaultsTest, EachOutputIsFlushedBeforeItTakesItsNameAndItsFolderAfter) {
  const testing::TracedRun clean = report(std::nullopt);
  ASSERT_EQ(clean.status, 0) << clean.errors << clean.out;
  for (const fs::path& output : outputs) {
    const std::string folderOf = output.parent_path().string();
    std::size_t flushedFile = 0;
    std::size_t renamed = 0;
    std::size_t flushedFolder = 0;
    for (std::size_t at = 0; at < clean.calls.size(); ++at) {
      const std::string& call = clean.calls[at];
      const std::string temporary = folderOf + "/." + output.filename().string() + ".";
      if (call.find(" fsync(") != std::string::npos && call.find(temporary) != std::string::npos) flushedFile = at;
      if (call.find(" rename(") != std::string::npos &&
          call.find(output.filename().string() + "\")") != std::string::npos && call.find("= 0") != std::string::npos) {
        renamed = at;
      }
      if (renamed != 0 && flushedFolder == 0 && call.find(" fsync(") != std::string::npos &&
          call.find("<" + folderOf + ">") != std::string::npos) {
        flushedFolder = at;
      }
    }
    EXPECT_NE(renamed, 0u) << output;
    EXPECT_TRUE(flushedFile != 0 && flushedFile < renamed) << output << ": the file is flushed before the rename";
    EXPECT_GT(flushedFolder, renamed) << output << ": its folder is flushed after the rename";
  }
}

TEST_F(ReportFaultsTest, WhicheverCallOfTheWritingFailsAnOutputIsTheOldOneOrTheWholeNewOneAndTheReportSaysWhich) {
  const testing::TracedRun clean = report(std::nullopt);
  ASSERT_EQ(clean.status, 0) << clean.errors << clean.out;
  std::map<fs::path, std::string> written;
  for (const fs::path& output : outputs) written[output] = contentsOf(output);
  const std::map<std::string, std::string> scoreFilesBefore = scoreFiles();

  // The calls on the outputs and on the standard output, where "Written" goes; the sanitizers' own calls
  // (on pipes of their own) and the reading of the score files are other matters.
  std::vector<testing::InjectedFailure> failures;
  for (const std::string& part : {out.string(), std::string("write(1<")}) {
    for (const std::string call : {"write", "fchmod", "fsync", "close", "rename"}) {
      for (const int number : testing::invocationsOf(clean.calls, call, part))
        failures.push_back({call, number, "EIO"});
    }
  }
  for (const int number : testing::invocationsOf(clean.calls, "write", out.string())) {
    failures.push_back({"write", number, "ENOSPC"});
  }
  for (const int number : testing::invocationsOf(clean.calls, "openat", out.string())) {
    failures.push_back({"openat", number, "EACCES"});
  }
  ASSERT_GT(failures.size(), 20u);

  for (const testing::InjectedFailure& failure : failures) {
    const std::string what =
        failure.call + " number " + std::to_string(failure.invocation) + " fails with " + failure.error;
    const testing::TracedRun run = report(failure);
    bool anyOld = false;
    for (const fs::path& output : outputs) {
      const std::string bytes = contentsOf(output);
      const bool whole = bytes == written[output];
      EXPECT_TRUE(whole || bytes == kOld) << what << ": " << output << " holds part of a report";
      if (run.out.find("Written: " + output.string() + "\n") != std::string::npos) {
        EXPECT_TRUE(whole) << what << ": said written, and it is not";
      }
      if (!whole) {
        anyOld = true;
        EXPECT_NE(run.errors.find("cannot write " + output.string() + ": "), std::string::npos)
            << what << ": " << output << " stayed old without a word: " << run.errors;
      }
    }
    if (anyOld) {
      EXPECT_NE(run.status, 0) << what;
    }
    for (const fs::path& place : {out, out / "tables"}) {
      for (const auto& entry : fs::directory_iterator(place)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << what << ": left " << entry.path();
      }
    }
    EXPECT_EQ(scoreFiles(), scoreFilesBefore) << what;
  }
}

}  // namespace
}  // namespace manyfold
