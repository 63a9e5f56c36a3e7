// Whole saves of a lesson's score file, compared as bytes: the lesson is started for real, the student's
// records are put in place, and the file is read from the folder in memory.
#include "scorefile/write_score_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "frontends/scripted/scripted_lesson.h"

namespace {

using namespace std::chrono;
using namespace std::string_literals;

// A fresh scores summary is forty spaces, so this text opens the scores part of expected headers
// and also resets the state between cases.
const std::string kForty(40, ' ');

// The file has one hundred log lines after its header, so callers pass 100 less the lines logged:
// 98 after two items, 99 after one.
std::string emptyLines(int count) {
  std::string lines;
  for (int line = 0; line < count; ++line) lines += "\r\n";
  return lines;
}

class WriteScoreFileTest : public ::testing::Test {
 protected:
  // The key answers are queued before startUp, which needs them to get as far as SignIn. The clock
  // is set to the 10:20:30 that most expected headers show.
  void SetUp() override {
    run.device.when("CAPS LOCK").type("X").when("PRESS S").type("S");
    ASSERT_EQ(manyfold::startUp(run.lesson), manyfold::Stage::SignIn);
    setClock(1997y / April / 2, 10h + 20min + 30s);
  }

  void setClock(year_month_day date, milliseconds timeOfDay) {
    run.clock.time = manyfold::LocalTime{local_days{date} + timeOfDay};
  }

  // Fills entry 1 directly, without the sign-in prompts. A test that skips this call saves with no
  // student, and a second call replaces the first record.
  void signIn(const std::string& login, const std::string& section, long long score) {
    state().roster.entry(1) = {login, section, score};
    state().roster.studentCount = 1;
  }

  // The live state is passed in, so a successful save lengthens its summaries and the next call
  // starts from them.
  std::optional<manyfold::SaveFailure> write() {
    return manyfold::writeScoreFile(state().roster, state().itemLog, state().summaries, run.clock, run.folder).failure;
  }

  // Saves and returns the file, which must be the only one in the folder.
  std::string save() {
    const auto failure = write();
    // The message dereferences failure, which works because the streamed part is evaluated only
    // when the check fails, and then a failure is present.
    EXPECT_EQ(failure, std::nullopt) << failure->fileName << ": " << failure->reason;
    EXPECT_EQ(run.folder.files.size(), 1u);
    // EXPECT lets the function go on, so an empty folder needs its own answer before begin() is
    // dereferenced.
    return run.folder.files.empty() ? "" : run.folder.files.begin()->second;
  }

  manyfold::LessonState& state() { return run.lesson.state; }

  manyfold::ScriptedLesson run;
};

TEST_F(WriteScoreFileTest, TheExampleLessonGivesItsHeaderAndTheSecondSaveDoublesTheSummaries) {
  signIn("BRENAX.0", "OPC", 12);
  const std::string slot1 = " 1. BEACH TURKEY HAS MANY ------.  1 RIGHT// 3 RIGHT//BEACHES RIGHT";
  const std::string slot2 = " 2. BOX THE SHOP SELLS MANY -----.  2 ";
  state().itemLog.append(1, slot1);
  state().itemLog.append(2, slot2);
  const std::string logLines = slot1 + "\r\n" + slot2 + "\r\n" + emptyLines(98);
  const std::string group = "OVERALL SCORES FOR BRENAX.0:  12";

  save();
  EXPECT_EQ(run.folder.files.at("CBRENAX.KVX"),
            "CBRENAX.KVX   04-02-1997    10:20:30      BRENAX.0OPC   " + kForty + group + "\r\n" + logLines);

  // The second save replaces the same file: the time changes and both groups double, while the log
  // lines still appear once. The names are padded to the next multiple of 14: 11 characters take 3
  // spaces, 22 take 6.
  setClock(1997y / April / 2, 10h + 25min);
  save();
  EXPECT_EQ(run.folder.files.at("CBRENAX.KVX"),
            "CBRENAX.KVX   04-02-1997    10:25:00      BRENAX.0OPCBRENAX.0OPC      " + kForty + group + group + "\r\n" +
                logLines);
}

TEST_F(WriteScoreFileTest, AlwaysOneHundredAndOneLinesEachEndedByCrLfAndNothingAfterTheLast) {
  signIn("BRENAX.0", "OPC", 0);
  state().itemLog.append(1, " 1. BEACH TURKEY HAS MANY ------. ");  // stopped at the first item
  const std::string file = save();
  ASSERT_GE(file.size(), 2u);
  EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
  int lineEnds = 0;
  for (std::size_t at = 0; at < file.size(); ++at) {
    if (file[at] == '\r') {
      // For a carriage return in the last byte, file[at + 1] is the string's terminating null, so
      // the check fails without reading past the end.
      ASSERT_EQ(file[at + 1], '\n') << "a carriage return without a line feed at byte " << at;
      ++lineEnds;
      // Steps over the line feed just matched, so the other branch meets only unpaired ones.
      ++at;
    } else {
      ASSERT_NE(file[at], '\n') << "a line feed without a carriage return at byte " << at;
    }
  }
  EXPECT_EQ(lineEnds, 101);
  EXPECT_NE(file.find("\r\n 1. BEACH TURKEY HAS MANY ------. \r\n" + emptyLines(99)), std::string::npos);
  EXPECT_EQ(file.substr(file.size() - emptyLines(99).size()), emptyLines(99));
}

TEST_F(WriteScoreFileTest, ANamesFieldEndingOnAZoneIsFollowedByFourteenSpaces) {
  signIn("ABCD", "OPE", 3);
  // One ABCDOPE is 7 characters; the second save brings the names to exactly 14, the case under
  // test.
  save();
  const std::string file = save();
  const std::string header = file.substr(0, file.find("\r\n"));
  // The names start at column 42, after 14 columns of file name, 14 of date and 14 of time.
  EXPECT_EQ(header.substr(42), "ABCDOPEABCDOPE" + std::string(14, ' ') + kForty +
                                   "OVERALL SCORES FOR ABCD:  3OVERALL SCORES FOR ABCD:  3");
}

TEST_F(WriteScoreFileTest, NegativeAndZeroScoresAndATwoLetterLoginName) {
  struct Case {
    long long score;
    std::string group;
  };
  for (const Case& c : {Case{-3, "OVERALL SCORES FOR AL: -3"}, Case{0, "OVERALL SCORES FOR AL:  0"}}) {
    // Both cases share one fixture, so without these resets the second header would also carry the
    // first score's group.
    run.folder.files.clear();
    state().summaries = {"", kForty};
    signIn("AL", "OPB", c.score);
    save();
    EXPECT_EQ(run.folder.files.at("BAL.KVX"),
              "BAL.KVX       04-02-1997    10:20:30      ALOPB         " + kForty + c.group + "\r\n" + emptyLines(100))
        << "score " << c.score;
  }
}

TEST_F(WriteScoreFileTest, AStopBeforeSignInWritesTheEmptyFile) {
  save();
  EXPECT_EQ(run.folder.files.at(".KVX"),
            ".KVX          04-02-1997    10:20:30      " + std::string(14, ' ') + kForty + "\r\n" + emptyLines(100));
}

TEST_F(WriteScoreFileTest, TheClockIsReadOnceAndTheLastHalfSecondOfADayIsTheNextMidnight) {
  signIn("AL", "OPB", 1);
  // 23:59:59.6 rounds up to midnight, which must carry the day, month and year along with the
  // time.
  setClock(1999y / December / 31, 23h + 59min + 59s + 600ms);
  const std::string file = save();
  // With a single reading, the date and time cannot fall on different sides of midnight.
  EXPECT_EQ(run.clock.readings, 1);
  EXPECT_EQ(file.substr(14, 28), "01-01-2000    00:00:00      ");
}

TEST_F(WriteScoreFileTest, ANameThatWouldLeaveTheFolderIsSavedInsideItUnderItsSafeForm) {
  struct Case {
    std::string login;
    std::string section;
    std::string headerName;  // as the lesson names it
    std::string savedAs;
  };
  for (const Case& c :
       {Case{"/ETC/P", "OPC", "C/ETC/P.KVX", "C_ETC_P.KVX"}, Case{"./EVIL", "OP.", "../EVIL.KVX", "_._EVIL.KVX"},
        Case{"AB\0CD"s, "OPA", "AAB\0CD.KVX"s, "AAB_CD.KVX"}}) {
    run.folder.files.clear();
    state().summaries = {"", kForty};
    signIn(c.login, c.section, 5);
    // Called directly because write() returns only the failure, and this test also needs savedAs
    // and note.
    const manyfold::SaveResult save =
        manyfold::writeScoreFile(state().roster, state().itemLog, state().summaries, run.clock, run.folder);
    EXPECT_EQ(save.failure, std::nullopt) << c.savedAs;
    EXPECT_EQ(save.savedAs, c.savedAs);
    EXPECT_EQ(save.note, "the usual name " + c.headerName + " holds characters that disks refuse");
    ASSERT_EQ(run.folder.files.size(), 1u) << c.savedAs;
    EXPECT_EQ(run.folder.files.begin()->first, c.savedAs);
    // The header keeps the lesson's own name even though the file is stored under the safe one.
    EXPECT_TRUE(run.folder.files.begin()->second.starts_with(c.headerName + " ")) << c.savedAs;
  }
}

TEST_F(WriteScoreFileTest, OnlyASuccessfulSaveGrowsTheSummariesAndAFailureKeepsTheRecords) {
  signIn("BRENAX.0", "OPC", 12);
  state().itemLog.append(1, " 1. BEACH");
  run.folder.createFailure = manyfold::Status{manyfold::ResultCode::NotPermitted, "Permission denied"};
  run.folder.folderPath = "/media/stick";
  EXPECT_EQ(write(), (manyfold::SaveFailure{"CBRENAX.KVX", "/media/stick", "Permission denied"}));
  EXPECT_EQ(state().roster.entry(1).score, 12);
  EXPECT_EQ(state().itemLog.line(1), " 1. BEACH");
  // Had the failed save grown the summaries, the retry would record two groups for one stored
  // file.
  EXPECT_EQ(state().summaries.namesSummary, "");
  EXPECT_EQ(state().summaries.scoresSummary, kForty);

  run.folder.createFailure.reset();
  EXPECT_EQ(write(), std::nullopt);
  // Exactly one group after the retry shows that the failed attempt left nothing behind.
  EXPECT_EQ(state().summaries.namesSummary, "BRENAX.0OPC");
}

}  // namespace
