// The teacher's menu: its screen, the four choices (end, the program menu, a fresh start, save again), and
// every other answer showing the menu again.
#include "lesson/teacher_menu.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "frontends/scripted/scripted_lesson.h"
#include "harness/lesson_script.h"
#include "lesson/lesson.h"
#include "lesson/stop_sequence.h"
#include "support/earlier_save.h"

namespace {

using manyfold::HandOver;
using manyfold::LessonEnd;
using manyfold::ScriptedLesson;
using manyfold::Stage;
using manyfold::script::screenWith;

// Gives a whole run its shortest way to the menu: F10 at the title, then the stop with its flashes
// and its save.
void stopAtTitle(manyfold::ScriptedDevice& device) {
  device.when("CAPS LOCK").type("X").when("PRESS S TO START").teacherKey();
}

// Runs only the start-up, which uses up both keys and leaves the teacher key armed. Tests that
// call the stages one by one start from here, without a run() to lead them on.
void startLesson(ScriptedLesson& run) {
  run.device.when("CAPS LOCK").type("X").when("PRESS S").type("S");
  ASSERT_EQ(manyfold::startUp(run.lesson), Stage::SignIn);
}

// Writes the student straight into the roster, whose entries count from 1; studentCount has to be
// set with it to make the entry part of the roster.
void signIn(ScriptedLesson& run, const std::string& login, long long score) {
  run.lesson.state.roster.entry(1) = {login, "OPC", score};
  run.lesson.state.roster.studentCount = 1;
}

// The header is the part before the first line end; a file without one would come back whole.
std::string headerOf(const std::string& file) { return file.substr(0, file.find("\r\n")); }

TEST(TeacherMenuTest, TheMenuAsksOnRowTwentyOne) {
  ScriptedLesson run;
  // Without this the menu would treat the scores as unsaved and answer the "1" by asking for it
  // again.
  run.lesson.state.savedSinceStop = true;
  run.device.type("1\r");
  EXPECT_EQ(manyfold::teacherMenu(run.lesson), HandOver{LessonEnd::ReturnToSystem});
  const std::map<int, std::string> rows{{5, "TEACHER'S MENU"},         {12, "1. RETURN TO DOS"},
                                        {14, "2. GO TO PROGRAM MENU"}, {16, "3. RUN THIS PROGRAM AGAIN"},
                                        {18, "4. SAVE SCORES"},        {21, "YOUR CHOICE: ? 1"}};
  // Checks all 25 rows, so a row that the map does not name must be empty.
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(run.textAt(row, 1), rows.contains(row) ? rows.at(row) : "") << "row " << row;
  }
}

// A choice counts only when the line is exactly that one digit: "1 " and "12" are refused as "X"
// is. The next "1" then ends the run, which shows that a refused answer does no harm.
TEST(TeacherMenuTest, AnyOtherAnswerShowsTheMenuAgain) {
  for (const std::string answer : {"5", "", "0", "1 ", "12", "4X", "X", "\"5\""}) {
    ScriptedLesson run;
    stopAtTitle(run.device);
    run.device.when("YOUR CHOICE").type(answer + "\r");
    run.device.when("YOUR CHOICE").type("1\r");
    EXPECT_EQ(run.run(), LessonEnd::ReturnToSystem) << "after \"" << answer << "\"";
    // Shown again from the start: the new prompt is on row 21, not below the old one.
    EXPECT_EQ(run.textAt(5, 1), "TEACHER'S MENU") << "after \"" << answer << "\"";
    EXPECT_EQ(run.textAt(21, 1), "YOUR CHOICE: ? 1") << "after \"" << answer << "\"";
    EXPECT_EQ(run.textAt(22, 1), "") << "after \"" << answer << "\"";
    // The one reading is the stop's own save; a refused answer must not make another.
    EXPECT_EQ(run.clock.readings, 1) << "after \"" << answer << "\": saved again";
  }
}

// Both choices leave the lesson after a good save, so a single answer is enough. They differ only
// in the end that run() hands back, which tells the caller whether to start the program menu.
TEST(TeacherMenuTest, OneEndsTheProgramAndTwoAsksForTheProgramMenu) {
  struct Case {
    std::string choice;
    LessonEnd end;
  };
  for (const Case& c : {Case{"1", LessonEnd::ReturnToSystem}, Case{"2", LessonEnd::ProgramMenu}}) {
    ScriptedLesson run;
    stopAtTitle(run.device);
    run.device.when("YOUR CHOICE").type(c.choice + "\r");
    EXPECT_EQ(run.run(), c.end) << c.choice;
    EXPECT_TRUE(run.device.scriptDone()) << c.choice;
  }
  EXPECT_STREQ(manyfold::kProgramMenuName, "VORNEXA");
}

TEST(TeacherMenuTest, TwoWithoutAProgramMenuSaysSoOnTheScreenUntilAKeyThenEndsWithTheReport) {
  ScriptedLesson run;
  // Empties the set of installed programs, so the menu's program cannot be found and "2" has
  // nothing to start.
  run.programs.files.clear();
  stopAtTitle(run.device);
  run.device.when("YOUR CHOICE").type("2\r");
  manyfold::script::SeenScreen shown;
  // The copy is taken while the report is on the screen, before the "x" ends its wait and the run.
  run.device.when(manyfold::script::capture(manyfold::shows("CANNOT BE STARTED"), shown)).type("x");
  EXPECT_EQ(run.run(), LessonEnd::FailureReported);
  EXPECT_TRUE(run.device.scriptDone()) << "the report did not wait for a key";
  EXPECT_EQ(shown.text(), screenWith({{5, "THE PROGRAM MENU CANNOT BE STARTED."},
                                      {7, "PROGRAM: VORNEXA"},
                                      {10, "REASON:"},
                                      {11, "NO PROGRAM OF THAT NAME IS INSTALLED"},
                                      {21, "PRESS ANY KEY TO END THE PROGRAM."}}));
  EXPECT_EQ(run.errors.str(),
            "manyfold: cannot start the program menu VORNEXA: no program of that name is installed\n");
}

// The stop blocks the teacher key, and a blocked key changes nothing. The second F10 at the title
// can therefore work only if the fresh start has armed it again; otherwise the script would not
// reach its last "1".
TEST(TeacherMenuTest, ThreeStartsAgainWithTheTeacherKeyArmedAfresh) {
  ScriptedLesson run;
  stopAtTitle(run.device);
  run.device.when("YOUR CHOICE").type("3\r");
  stopAtTitle(run.device);  // the caps-lock notice and the title again, and F10 stops this run too
  run.device.when("YOUR CHOICE").type("1\r");
  EXPECT_EQ(run.run(), LessonEnd::ReturnToSystem);
  EXPECT_TRUE(run.device.scriptDone());
  EXPECT_EQ(run.clock.readings, 2) << "a save at each stop";
}

TEST(TeacherMenuTest, AfterThreeTheNextFileHoldsOnlyTheNewRun) {
  ScriptedLesson run;
  startLesson(run);
  signIn(run, "BRENAX.0", 12);
  run.lesson.state.itemLog.append(1, " 1. BEACH OLD RUN");
  // Saving before the choice means that a single "3" is enough to leave; with unsaved scores the
  // menu would ask for it a second time.
  ASSERT_EQ(manyfold::saveLesson(run.lesson).failure, std::nullopt);
  run.device.type("3\r");
  ASSERT_EQ(manyfold::teacherMenu(run.lesson), HandOver{Stage::StartUp});

  startLesson(run);
  signIn(run, "BRENAX.0", 2);
  run.lesson.state.itemLog.append(1, " 1. BEACH NEW RUN");
  ASSERT_EQ(manyfold::saveLesson(run.lesson).failure, std::nullopt);
  const std::string& file = run.folder.files.at("CBRENAX.KVX");
  // The name and the score group stand in the header once. A save adds them to what earlier saves
  // left, so a second pair here would mean that "3" had carried over the old run's summaries.
  EXPECT_EQ(headerOf(file).substr(42), "BRENAX.0OPC   " + std::string(40, ' ') + "OVERALL SCORES FOR BRENAX.0:  2");
  EXPECT_EQ(file.find("OLD RUN"), std::string::npos);
  EXPECT_NE(file.find("\r\n 1. BEACH NEW RUN\r\n"), std::string::npos);
}

// Saves the same lesson twice, by the stop and by "4", and compares the two files: the header
// grows with each save, while the log lines below it must stay the same.
TEST(TeacherMenuTest, FourSavesAgainWithEveryGroupOnceMoreAndTheSameLogLines) {
  ScriptedLesson run;
  startLesson(run);
  signIn(run, "BRENAX.0", 12);
  run.lesson.state.itemLog.append(4, " 4. TOMATO");
  run.device.when("STOP!").teacherKey();
  ASSERT_EQ(manyfold::stopSequence(run.lesson), Stage::TeacherMenu);
  // A copy, not a reference, because the second save puts new contents under the same name.
  const std::string first = run.folder.files.at("CBRENAX.KVX");
  run.device.when("YOUR CHOICE").type("4\r");
  EXPECT_EQ(manyfold::teacherMenu(run.lesson), HandOver{Stage::TeacherMenu});
  const std::string second = run.folder.files.at("CBRENAX.KVX");
  const std::string group = "OVERALL SCORES FOR BRENAX.0:  12";
  EXPECT_EQ(headerOf(first).substr(42), "BRENAX.0OPC   " + std::string(40, ' ') + group);
  // The names now take 22 columns and end at 42 + 22 = 64, so 6 spaces lead to the next zone at
  // 70; the first file, ending at 53, needed 3. The score group follows twice as well.
  EXPECT_EQ(headerOf(second).substr(42), "BRENAX.0OPCBRENAX.0OPC      " + std::string(40, ' ') + group + group);
  EXPECT_EQ(second.substr(second.find("\r\n")), first.substr(first.find("\r\n")));
  EXPECT_EQ(run.folder.files.size(), 1u);
}

// Calls the menu without a stop before it. A failed "4" must neither end the lesson nor touch the
// file on the disk: it shows its reason, waits for a key and hands over to the menu again, where
// the same choice works once there is room.
TEST(TeacherMenuTest, AFailedFourShowsWhyAndTheMenuComesBackForAnotherTry) {
  ScriptedLesson run;
  startLesson(run);
  signIn(run, "BRENAX.0", 12);
  const std::string lastGood = manyfold::testing::earlierSave("BRENAX.0", "OPC");
  run.folder.files["CBRENAX.KVX"] = lastGood;
  run.folder.freeBytes = 10;
  run.screen.blockTeacherKey();  // as the stop leaves it
  run.device.type("4\r");
  run.device.when("THE SCORES WERE NOT SAVED.").teacherKey();
  run.device.type("X");
  EXPECT_EQ(manyfold::teacherMenu(run.lesson), HandOver{Stage::TeacherMenu});
  EXPECT_TRUE(run.device.scriptDone());
  EXPECT_EQ(run.errors.str(),
            "manyfold: the score file \"CBRENAX.KVX\" was not saved in the folder /school/class: No space left on "
            "device\n");
  EXPECT_EQ(run.folder.files.at("CBRENAX.KVX"), lastGood);

  // The teacher frees the disk and chooses "4" again.
  run.folder.freeBytes.reset();
  run.device.when("YOUR CHOICE").type("4\r");
  EXPECT_EQ(manyfold::teacherMenu(run.lesson), HandOver{Stage::TeacherMenu});
  EXPECT_EQ(headerOf(run.folder.files.at("CBRENAX.KVX")).substr(0, 11), "CBRENAX.KVX");
  EXPECT_TRUE(run.lesson.state.savedSinceStop);
}

// Only the exact strings "1", "2" and "3" leave the lesson. "4" is not among them, since it makes
// the very save that is wanting.
TEST(TeacherMenuTest, OnlyTheChoicesThatLeaveTheLessonAreAskedForAgain) {
  for (const std::string choice : {"1", "2", "3"}) EXPECT_TRUE(manyfold::leavesTheLesson(choice)) << choice;
  for (const std::string choice : {"4", "", "0", "5", "1 ", "11", "X"}) {
    EXPECT_FALSE(manyfold::leavesTheLesson(choice)) << '[' << choice << ']';
  }
  // The text has no question mark of its own; on the screen the input adds "? " after it, as it
  // does after "YOUR CHOICE:".
  EXPECT_EQ(manyfold::notSavedPrompt("3"), "SCORES NOT SAVED. TYPE 3 AGAIN");
}

// A stop whose save fails in a read-only folder, the failure screen left with a key.
void stopWithAFailedSave(ScriptedLesson& run) {
  // The failure stays set after this helper returns, so a later "4", or a stop in a new run, fails
  // in the same way until a test resets it.
  run.folder.createFailure = manyfold::Status{manyfold::ResultCode::NotPermitted, "Read-only file system"};
  stopAtTitle(run.device);
  run.device.when("THE SCORES WERE NOT SAVED.").type(" ");
}

// The file is ".KVX" because these runs stop at the title, with nobody signed in to name it after.
const std::string kFailureReport =
    "manyfold: the score file \".KVX\" was not saved in the folder /school/class: Read-only file system\n";
const std::string kEndedUnsaved = "manyfold: the lesson ended with its scores not saved\n";

TEST(TeacherMenuTest, AfterAFailedSaveLeavingAsksOnceMoreOnRowTwentyThree) {
  ScriptedLesson run;
  stopWithAFailedSave(run);
  manyfold::script::SeenScreen asked;
  run.device.when("YOUR CHOICE").type("1\r");
  // Captures the question before its second "1" is typed, so the first comparison shows the bare
  // prompt and the later textAt shows it answered. The menu stays above it, with the first answer
  // still on row 21.
  run.device.when(manyfold::script::capture(manyfold::shows("AGAIN?"), asked)).type("1\r");
  EXPECT_EQ(run.run(), LessonEnd::FailureReported);
  EXPECT_EQ(asked.text(), screenWith({{5, "TEACHER'S MENU"},
                                      {12, "1. RETURN TO DOS"},
                                      {14, "2. GO TO PROGRAM MENU"},
                                      {16, "3. RUN THIS PROGRAM AGAIN"},
                                      {18, "4. SAVE SCORES"},
                                      {21, "YOUR CHOICE: ? 1"},
                                      {23, "SCORES NOT SAVED. TYPE 1 AGAIN? "}}));
  EXPECT_EQ(run.textAt(23, 1), "SCORES NOT SAVED. TYPE 1 AGAIN? 1");
  // Two lines are due: the failed save when it happened, then the note that the lesson ended
  // without its scores.
  EXPECT_EQ(run.errors.str(), kFailureReport + kEndedUnsaved);
}

// Types a leaving choice and then a second answer. Only the same choice again confirms it; any
// other line, an empty one or "33" included, goes back to the menu without acting on what was
// typed.
TEST(TeacherMenuTest, WhileTheScoresAreNotSavedEachLeavingChoiceIsConfirmedOrGoesBackToTheMenu) {
  struct Case {
    std::string choice;
    std::string second;
    std::optional<LessonEnd> end;  // nothing: the menu came back, then the script ended
    bool startsAgain;
    int saves;
    std::string reports;
  };
  // The confirmed "3" has two saves because the new run is stopped as well and fails again. It
  // gets no note of an unsaved end, since the program goes on; "1" and "2" do get it.
  const Case cases[] = {
      {"1", "1", LessonEnd::FailureReported, false, 1, kFailureReport + kEndedUnsaved},
      {"2", "2", LessonEnd::ProgramMenu, false, 1, kFailureReport + kEndedUnsaved},
      {"3", "3", std::nullopt, true, 2, kFailureReport + kFailureReport},
      {"1", "2", std::nullopt, false, 1, kFailureReport},
      {"1", "4", std::nullopt, false, 1, kFailureReport},  // back to the menu, not a save
      {"2", "", std::nullopt, false, 1, kFailureReport},
      {"3", "33", std::nullopt, false, 1, kFailureReport},
  };
  for (const Case& c : cases) {
    const std::string name = c.choice + " then [" + c.second + "]";
    ScriptedLesson run;
    stopWithAFailedSave(run);
    run.device.when("YOUR CHOICE").type(c.choice + "\r");
    run.device.when("AGAIN?").type(c.second + "\r");
    if (c.startsAgain) stopWithAFailedSave(run);  // the caps-lock notice and the title, and a stop there
    // In the cases that leave the program the run is over before this line is due. In the others
    // "5" is refused, the menu waits once more and the script has nothing left, so run() returns
    // nothing.
    run.device.when("YOUR CHOICE").type("5\r");   // the menu is there, asking again
    EXPECT_EQ(run.run(), c.end) << name;
    EXPECT_EQ(run.clock.readings, c.saves) << name;
    EXPECT_EQ(run.errors.str(), c.reports) << name;
  }
}

// A good save after a failed one clears the need to confirm: the "1" below is typed once, and the
// menu must hand over the end of the lesson without a second question.
TEST(TeacherMenuTest, OnceSavedAgainLeavingIsNotAskedForTwice) {
  ScriptedLesson run;
  startLesson(run);
  run.folder.createFailure = manyfold::Status{manyfold::ResultCode::NotPermitted, "Read-only file system"};
  run.device.when("THE SCORES WERE NOT SAVED.").type(" ");
  ASSERT_EQ(manyfold::stopSequence(run.lesson), Stage::TeacherMenu);
  run.folder.createFailure.reset();
  run.device.when("YOUR CHOICE").type("4\r");
  ASSERT_EQ(manyfold::teacherMenu(run.lesson), HandOver{Stage::TeacherMenu});
  run.device.when("YOUR CHOICE").type("1\r");
  EXPECT_EQ(manyfold::teacherMenu(run.lesson), HandOver{LessonEnd::ReturnToSystem});
  EXPECT_TRUE(run.device.scriptDone());
  EXPECT_EQ(run.folder.files.count(".KVX"), 1u);
}

}  // namespace
