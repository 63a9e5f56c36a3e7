// The class server's upload log read back, and what it changes in the report: two students under one
// 8-character login, under way at the same time on two machines, are two students; the same login on two
// machines on two days is one; a missing or damaged log changes nothing. And a lesson another account saved
// in a shared folder is named with its owner.
#include "report/upload_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness/temporary_folder.h"
#include "report/class_report.h"
#include "report/report_text.h"
#include "report/terminal_report.h"
#include "support/played_lessons.h"

namespace manyfold {
namespace {

namespace fs = std::filesystem;

// Thirty-two characters each; the two differ throughout, so a run attached to the wrong file shows
// up at once.
const std::string kRunA(32, 'a');
const std::string kRunB(32, 'b');

// Builds one line of the log as JSON, newline included. The arguments are pasted in without
// escaping, so they must hold no quotes or backslashes. Login and section are the same on each
// line, even on the one for BAL.KVX.
std::string logLine(const std::string& time, const std::string& address, const std::string& run,
                    const std::string& runSeen, const std::string& file, int status, const std::string& earlier = "") {
  std::string line = R"({"time":")" + time + R"(","address":")" + address + R"(","run":")" + run + R"(","runSeen":")" +
                     runSeen + R"(","file":")" + file + R"(","login":"BRENAX.0","section":"OPC","status":)" +
                     std::to_string(status);
  // The key is left out altogether when nothing was moved, rather than written with an empty
  // value.
  if (!earlier.empty()) line += R"(,"earlier":")" + earlier + "\"";
  return line + "}\n";
}

// The log is read from top to bottom. Run A holds CBRENAX.KVX from 09:05, and B's 409 at 09:06
// changes nothing. At 09:15 B's upload is taken with an "earlier" name: A's run moves to that name
// and B's takes its place under CBRENAX.KVX.
TEST(UploadLogTest, EachFileHoldsTheRunOfItsLastUploadAndAMoveIntoEarlierTakesTheRunAlong) {
  const std::string text =
      logLine("2026-03-09T09:05:00Z", "192.168.1.31", kRunA, "2026-03-09T09:00:05Z", "CBRENAX.KVX", 200) +
      logLine("2026-03-09T09:06:00Z", "192.168.1.32", kRunB, "2026-03-09T09:00:09Z", "CBRENAX.KVX", 409) +
      "not json at all\n" + R"({"time":"yesterday","address":"x","run":"","file":"CBRENAX.KVX","status":200})" + "\n" +
      logLine("2026-03-09T09:14:00Z", "192.168.1.31", kRunA, "2026-03-09T09:00:05Z", "CBRENAX.KVX", 200) +
      logLine("2026-03-09T09:15:00Z", "192.168.1.32", kRunB, "2026-03-09T09:00:09Z", "CBRENAX.KVX", 200,
              "earlier/CBRENAX.KVX") +
      logLine("2026-03-09T09:16:00Z", "192.168.1.33", "", "", "BAL.KVX", 200) +
      logLine("2026-03-09T09:17:00Z", "192.168.1.33", "", "", "../../etc/passwd", 200) + std::string(5000, 'x') + "\n";
  const UploadLog log = parseUploadLog(text);
  // The 409 is a well-formed line, so it is not among the four.
  EXPECT_EQ(log.linesPassedOver, 4) << "not JSON, a time that is none, a path out of the folder, a line too long";
  ASSERT_EQ(log.runOfFile.size(), 3u);
  // A counts from its runSeen, 09:00:05, not from its first upload at 09:05, and up to its last
  // upload, 09:14.
  const LessonRun a{kRunA, "192.168.1.31", "2026-03-09T09:00:05Z", "2026-03-09T09:14:00Z", "BRENAX.0", "OPC"};
  const LessonRun b{kRunB, "192.168.1.32", "2026-03-09T09:00:09Z", "2026-03-09T09:15:00Z", "BRENAX.0", "OPC"};
  EXPECT_EQ(log.runOfFile.at("earlier/CBRENAX.KVX"), a);
  EXPECT_EQ(log.runOfFile.at("CBRENAX.KVX"), b);
  EXPECT_EQ(log.runOfFile.at("BAL.KVX").firstSeen, "2026-03-09T09:16:00Z") << "no run id: seen at its upload";
  // A lasts from 09:00:05 to 09:14:00 and B from 09:00:09 to 09:15:00, so they share almost
  // fourteen minutes. Below, B's start is put one second after A's end, which is enough to part
  // them.
  EXPECT_TRUE(overlapInTime(a, b));
  LessonRun later = b;
  later.firstSeen = "2026-03-09T09:14:01Z";
  EXPECT_FALSE(overlapInTime(a, later));
}

// BRENAX.03 and BRENAX.04 both sign in as BRENAX.0 of OPC, on two machines in the same lesson. The class
// server keeps the first one's file in earlier/ when the second one's arrives, and logs both.
class TwoMachinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    using namespace std::chrono;
    // An output stream creates a file but no folder, so this must come before the first write into
    // earlier/.
    fs::create_directory(folder / "earlier");
    const LocalTime monday{local_days{2026y / March / 9} + 9h + 14min};
    // The two lessons differ in length, 30 items and 12, and in first tries, all right and all
    // wrong, so the tests can tell whose file went to which student.
    const auto strong = testing::lessonOf("BRENAX.03", "OPC", 30, script::rightAnswers);
    const auto weak =
        testing::lessonOf("BRENAX.04", "OPC", 12, [](int slot) { return script::wrongThenRight(slot, "X"); });
    // Only the bytes of the played lesson are used; the name that comes with them is dropped for
    // the one the log gives. The strong lesson is a minute older, which puts it first in a trend.
    write("earlier/CBRENAX.KVX", testing::playedAt(strong, monday).second);
    write("CBRENAX.KVX", testing::playedAt(weak, monday + 1min).second);
  }

  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
  }

  // A failed read is recorded with EXPECT, since ASSERT cannot be used in a function that returns
  // a value. The empty report returned then stops the caller at its check of the number of
  // students, before it indexes any.
  ClassReport report() {
    ReadResult<ClassReport> read = readClassReport(folder, "7b", {}, "2026-03-09");
    EXPECT_TRUE(read.value) << read.problem;
    return read.value ? std::move(*read.value) : ClassReport{};
  }

  // The first run lasts from 08:00:05 to 08:14:00, so `secondSeen` alone decides whether the two
  // meet: 08:00:09 falls inside, 08:14:30 after the end.
  std::string logOfTwoRuns(const std::string& secondSeen) {
    return logLine("2026-03-09T08:14:00Z", "192.168.1.31", kRunA, "2026-03-09T08:00:05Z", "CBRENAX.KVX", 200) +
           logLine("2026-03-09T08:15:00Z", "192.168.1.32", kRunB, secondSeen, "CBRENAX.KVX", 200,
                   "earlier/CBRENAX.KVX");
  }

  // Must stay above `folder`, which is initialised from it: members are set up in the order they
  // are declared.
  testing::TemporaryFolder scratch{"manyfold-machines"};
  const fs::path folder = scratch.path();
};

TEST_F(TwoMachinesTest, OneLoginUnderWayOnTwoMachinesAtOnceIsTwoStudents) {
  write("uploads.log", logOfTwoRuns("2026-03-09T08:00:09Z"));
  const ClassReport twoMachines = report();
  ASSERT_EQ(twoMachines.students.size(), 2u);
  EXPECT_EQ(shownStudent(twoMachines.students[0]), "BRENAX.0 (192.168.1.31)");
  EXPECT_EQ(shownStudent(twoMachines.students[1]), "BRENAX.0 (192.168.1.32)");
  for (const Student& student : twoMachines.students) EXPECT_TRUE(student.earlier.empty()) << "no trend across two";
  EXPECT_EQ(twoMachines.students[0].latest.itemsReached, 30);
  EXPECT_EQ(twoMachines.students[1].latest.itemsReached, 12);
  ASSERT_EQ(twoMachines.sharedLogins.size(), 1u);
  EXPECT_EQ(sharedLoginText(twoMachines.sharedLogins[0], {}),
            "BRENAX.0 of OPC, two machines at the same time (192.168.1.31, 192.168.1.32): counted as 2 students. "
            "Sign-in keeps 8 characters of a login name: give them logins that differ sooner.");
  EXPECT_NE(terminalReport(twoMachines, 200).find("BRENAX.0 of OPC, two machines"), std::string::npos);
  EXPECT_EQ(filesText(twoMachines.summary), "2 students, 2 files");
}

TEST_F(TwoMachinesTest, RunsThatDidNotMeetOrNoLogAtAllLeaveOneStudentWithATrend) {
  struct Case {
    const char* what;
    std::string log;
  };
  // An empty log stands for no file at all. The damaged one is a line of rubbish and then the
  // first 120 characters of a real line, which end inside its runSeen value, before any file or
  // status.
  const Case cases[] = {
      {"no log", ""},
      {"the second run began after the first one's last upload", logOfTwoRuns("2026-03-09T08:14:30Z")},
      {"a damaged log", "\x01\x02{{{\n" + logOfTwoRuns("2026-03-09T08:00:09Z").substr(0, 120) + "\n"},
  };
  for (const Case& c : cases) {
    // The cases share one folder, so the log of the case before has to go first; removing a file
    // that is not there is no error.
    fs::remove(folder / "uploads.log");
    if (!c.log.empty()) write("uploads.log", c.log);
    const ClassReport oneStudent = report();
    ASSERT_EQ(oneStudent.students.size(), 1u) << c.what;
    EXPECT_EQ(oneStudent.students[0].machine, "") << c.what;
    // With one student the two files form a sequence: the lesson with every first try right, then
    // the one with every first try wrong.
    EXPECT_EQ(trendText(oneStudent.students[0]), "100% > 0%") << c.what;
    EXPECT_TRUE(oneStudent.sharedLogins.empty()) << c.what;
  }
}

// In a shared folder each student saves with their own account: a lesson saved by another account than
// the one that saved the student's other lessons is named with its owner.
TEST(FileOwnerTest, ALessonSavedByAnotherAccountIsNamed) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another account takes root";
  using namespace std::chrono;
  testing::TemporaryFolder scratch{"manyfold-owners"};
  const local_days monday = local_days{2026y / March / 9};
  // Each number is the days after Monday 9 March, so ABO.KVX, at 4, is the lesson of 2026-03-13
  // that the note names. It also lengthens the lesson: 5, 7 and 9 items.
  const std::vector<std::pair<std::string, int>> lessons = {{"ABO-1.KVX", 0}, {"ABO-2.KVX", 2}, {"ABO.KVX", 4}};
  for (const auto& [name, day] : lessons) {
    const fs::path file = scratch.path() / name;
    const auto plan = testing::lessonOf("BO", "OPA", 5 + day, script::rightAnswers);
    std::ofstream(file, std::ios::binary) << testing::playedAt(plan, LocalTime{monday + days(day) + 9h}).second;
    // The stream above is a temporary, closed by the end of its statement, so the file is complete
    // before it changes hands. Only the latest lesson gets the other account.
    ASSERT_EQ(::chown(file.c_str(), name == "ABO.KVX" ? 54322 : 54321, 0), 0);
  }
  ReadResult<ClassReport> read = readClassReport(scratch.path(), "7b");
  ASSERT_TRUE(read.value) << read.problem;
  ASSERT_EQ(read.value->students.size(), 1u);
  // The expected text asks accountName for both accounts, so it holds whatever this machine calls
  // those numbers.
  EXPECT_EQ(read.value->students[0].fileNotes,
            std::vector<std::string>{"ABO.KVX (the latest lesson of 2026-03-13) was saved by the account " +
                                     accountName(54322) + "; the student's other lessons by " + accountName(54321)});
}

}  // namespace
}  // namespace manyfold
