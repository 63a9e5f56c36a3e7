// The class model kept file by file: whatever order the files come in, and whatever comes and goes, its
// report is the report of the folder as it is then; and what changed since a version is exactly the
// students whose rows changed.
#include "report/class_model.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "harness/made_up_class.h"
#include "harness/temporary_folder.h"
#include "report/report_text.h"
#include "support/played_lessons.h"
#include "support/report_printers.h"

namespace manyfold {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> keysOf(const std::vector<Student>& students) {
  std::vector<std::string> keys;
  keys.reserve(students.size());
  for (const Student& student : students) {
    keys.push_back(student.latest.classSection + " " + student.latest.loginName +
                   (student.machine.empty() ? "" : " " + student.machine));
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

// What two reports must agree on.
void expectSameReport(const ClassReport& model, const ClassReport& folder, const std::string& when) {
  EXPECT_EQ(model.students, folder.students) << when;
  EXPECT_EQ(model.items, folder.items) << when;
  EXPECT_EQ(model.rules, folder.rules) << when;
  EXPECT_EQ(model.tomorrow, folder.tomorrow) << when;
  EXPECT_EQ(model.sharedLogins, folder.sharedLogins) << when;
  EXPECT_EQ(filesText(model.summary), filesText(folder.summary)) << when;
  EXPECT_EQ(model.summary.spelling, folder.summary.spelling) << when;
}

class ClassModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files = script::scoreFilesOf(script::madeUpClass(10, 31));
    // A browser's second download, and a student's earlier lesson.
    files["AANNA (1).KVX"] = files.begin()->second;
    std::string boSection = "OPA";
    // A file name starts with its section's letter, so BBO.KVX means BO is in OPB. The earlier
    // lesson below has to carry the same section, because a student is known by section and login,
    // and another section would make a second BO.
    for (const char letter : {'A', 'B', 'C'}) {
      if (files.contains(std::string(1, letter) + "BO.KVX")) boSection = std::string("OP") + letter;
    }
    const auto [name, bytes] =
        testing::playedAt(testing::lessonOf("BO", boSection, 3, script::rightAnswers),
                          LocalTime{std::chrono::local_days{std::chrono::year{2026} / 3 / 2} + std::chrono::hours(9)});
    files["earlier/" + name] = bytes;
    // A stream opened for writing makes no folder, so without this the earlier lesson would be in
    // the map but silently missing from the disk.
    fs::create_directory(scratch.path() / "earlier");
    for (const auto& [file, text] : files) std::ofstream(scratch.path() / file, std::ios::binary) << text;
  }

  // Reads the folder from disk at each call, so it follows whatever a test has just removed or
  // overwritten. Its date must be the one the tests give to setMadeOn. A failed read is recorded
  // and gives an empty report instead of using a value that is not there.
  ClassReport folderReport() {
    ReadResult<ClassReport> read = readClassReport(scratch.path(), "7b", {}, "2026-03-09");
    EXPECT_TRUE(read.value) << read.problem;
    return read.value ? std::move(*read.value) : ClassReport{};
  }

  std::map<std::string, std::string> files;
  testing::TemporaryFolder scratch{"manyfold-model"};
};

TEST_F(ClassModelTest, FileByFileInAnyOrderItIsTheFoldersReport) {
  const ClassReport expected = folderReport();
  // Two empty reports would agree as well, so the folder has to have given its students first.
  ASSERT_GE(expected.students.size(), 10u);
  std::vector<std::pair<std::string, std::string>> inOrder(files.begin(), files.end());
  for (const bool reversed : {false, true}) {
    if (reversed) std::reverse(inOrder.begin(), inOrder.end());
    ClassModel model("7b");
    model.setMadeOn("2026-03-09");
    // The account the test runs as also owns the files SetUp wrote, so the model is told the same
    // owner that the folder shows.
    for (const auto& [name, bytes] : inOrder) model.putFile(name, bytes, accountName(::geteuid()));
    expectSameReport(model.report(), expected, reversed ? "reversed" : "in order");
  }
  Result<ClassModel> read = ClassModel::ofFolder(scratch.path(), "7b");
  ASSERT_TRUE(read) << read.message();
  read->setMadeOn("2026-03-09");
  expectSameReport(read->report(), expected, "of the folder");
}

TEST_F(ClassModelTest, AFileReplacedOrRemovedLeavesTheReportOfTheFolderWithoutIt) {
  ClassModel model("7b");
  model.setMadeOn("2026-03-09");
  for (const auto& [name, bytes] : files) model.putFile(name, bytes, accountName(::geteuid()));
  const std::string& removed = files.rbegin()->first;
  const std::uint64_t before = model.version();
  model.removeFile(removed);
  fs::remove(scratch.path() / removed);
  expectSameReport(model.report(), folderReport(), "removed");
  EXPECT_EQ(model.changesSince(before).gone.size() + model.changesSince(before).changed.size(), 1u)
      << removed << " was a student's only lesson, or one of several";

  // The copy replaced by a file that is not a score file: skipped, and the copy no longer counted.
  model.putFile("AANNA (1).KVX", "not a score file");
  std::ofstream(scratch.path() / "AANNA (1).KVX", std::ios::binary) << "not a score file";
  const ClassReport folder = folderReport();
  expectSameReport(model.report(), folder, "replaced");
  // expectSameReport leaves the skipped files out, so the one made here is compared on its own.
  EXPECT_EQ(model.report().skipped, folder.skipped);
  model.removeFile("no such file");
  EXPECT_EQ(model.changesSince(model.version()).changed.size(), 0u);
}

TEST(ClassModelChangesTest, OnlyTheChangedStudentsAndThoseWhoseLessonMovedAreGiven) {
  using namespace std::chrono;
  const LocalTime monday{local_days{2026y / March / 9} + 9h};
  ClassModel model("7b");
  // Files a lesson under its login alone, so a second call with the same login replaces that
  // student's file. All lessons are in OPA at the same Monday time, which puts the students in one
  // lesson together.
  auto put = [&](const std::string& login, int items) {
    const auto [name, bytes] = testing::playedAt(testing::lessonOf(login, "OPA", items, script::rightAnswers), monday);
    model.putFile(login + ".KVX", bytes);
  };
  put("SLOW", 3);
  // These three and SLOW make four students, one too few for anyone to be behind.
  for (const char* login : {"ANNA", "BO", "CEM"}) put(login, 12);
  std::uint64_t seen = model.version();
  put("DIDEM", 12);
  // The fifth student of the lesson makes SLOW behind: both rows changed, no other.
  ClassModel::Changes changes = model.changesSince(seen);
  EXPECT_EQ(keysOf(changes.changed), (std::vector<std::string>{"OPA DIDEM", "OPA SLOW"}));
  EXPECT_TRUE(changes.gone.empty());
  EXPECT_EQ(changes.summary.students, 5);
  EXPECT_EQ(changes.summary.filesRead, 5);
  const std::optional<Student> slow = model.student({"OPA", "SLOW", ""});
  ASSERT_TRUE(slow);
  // SLOW's 3 items, the 12 the others reached, and the five students of the lesson.
  EXPECT_EQ(slow->behind, (Behind{3, 12, 5}));

  seen = model.version();
  put("ANNA", 13);  // ANNA's file replaced: her lesson is longer now
  changes = model.changesSince(seen);
  // The items are now 3, 12, 12, 12 and 13: the 12 SLOW is measured against stays, so SLOW's row
  // does not change with ANNA's.
  EXPECT_EQ(keysOf(changes.changed), std::vector<std::string>{"OPA ANNA"});
  EXPECT_EQ(model.changesSince(model.version()).changed.size(), 0u);

  seen = model.version();
  model.removeFile("BO.KVX");
  changes = model.changesSince(seen);
  EXPECT_EQ(keysOf(changes.changed), std::vector<std::string>{"OPA SLOW"})
      << "four students: no lesson to be behind in";
  ASSERT_EQ(changes.gone.size(), 1u);
  EXPECT_EQ(changes.gone[0].loginName, "BO");
}

TEST(ClassModelChangesTest, TheUploadLogSplitsALoginUsedOnTwoMachinesAtOnce) {
  using namespace std::chrono;
  const LocalTime monday{local_days{2026y / March / 9} + 9h};
  ClassModel model("7b");
  model.putFile("earlier/CBRENAX.KVX",
                testing::playedAt(testing::lessonOf("BRENAX.03", "OPC", 8, script::rightAnswers), monday).second);
  model.putFile("CBRENAX.KVX",
                testing::playedAt(testing::lessonOf("BRENAX.04", "OPC", 5, script::rightAnswers), monday).second);
  // BRENAX.03 and BRENAX.04 both become BRENAX.0 here, so without a log the two files count as one
  // student's lessons.
  ASSERT_EQ(model.report().students.size(), 1u);
  const std::uint64_t seen = model.version();
  UploadLog log;
  // The log is keyed by the names given to putFile. The two runs have their own ids and machines
  // and overlap from 08:01 to 08:20, which is what shows one login in use in two places.
  log.runOfFile["earlier/CBRENAX.KVX"] = {std::string(32, 'a'),   "192.168.1.31", "2026-03-09T08:00:00Z",
                                          "2026-03-09T08:20:00Z", "BRENAX.0",     "OPC"};
  log.runOfFile["CBRENAX.KVX"] = {std::string(32, 'b'),   "192.168.1.32", "2026-03-09T08:01:00Z",
                                  "2026-03-09T08:21:00Z", "BRENAX.0",     "OPC"};
  model.setUploadLog(log);
  const ClassModel::Changes changes = model.changesSince(seen);
  EXPECT_EQ(keysOf(changes.changed),
            (std::vector<std::string>{"OPC BRENAX.0 192.168.1.31", "OPC BRENAX.0 192.168.1.32"}));
  // The row without a machine goes away and two rows with one take its place, though no file was
  // put again.
  ASSERT_EQ(changes.gone.size(), 1u);
  EXPECT_EQ(changes.gone[0], (StudentKey{"OPC", "BRENAX.0", ""}));
  EXPECT_EQ(model.report().students.size(), 2u);
  EXPECT_EQ(model.report().sharedLogins.size(), 1u);
}

}  // namespace
}  // namespace manyfold
