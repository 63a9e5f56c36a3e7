// The stop: its screen, the five flashes, the save and what a failed save shows, the teacher key blocked
// from its first step whichever way the stop came, and the save made when the program is closed.
#include "lesson/stop_sequence.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "frontends/scripted/scripted_lesson.h"
#include "harness/lesson_script.h"
#include "lesson/lesson.h"
#include "scorefile/score_file.h"
#include "support/earlier_save.h"

namespace {

using manyfold::HandOver;
using manyfold::LessonEnd;
using manyfold::ScriptedLesson;
using manyfold::Stage;
using manyfold::script::screenWith;

// Serves both as the expected text of row 20 and as the cue on which scripts act during the
// flashes.
const std::string kMessage = "STOP! CALL THE TEACHER.";

// The teacher presses F10 at the title, before anyone has signed in.
void stopAtTitle(manyfold::ScriptedDevice& device) {
  // The "X" is the any key that ends the caps-lock notice; without it the title would not come up
  // and F10 would wait for a prompt that is not there.
  device.when("CAPS LOCK").type("X").when("PRESS S TO START").teacherKey();
}

// A lesson under way: started for real (the teacher key armed), a student signed in, at an item.
void startLessonAt(ScriptedLesson& run, int item, const std::string& login, long long score) {
  // startUp runs for real and uses up both keys, which arms the teacher key. The roster and the
  // item are then written straight into the state, so a test can stand at item 81 or hold a
  // negative score without playing the lesson up to it.
  run.device.when("CAPS LOCK").type("X").when("PRESS S").type("S");
  ASSERT_EQ(manyfold::startUp(run.lesson), Stage::SignIn);
  run.lesson.state.roster.entry(1) = {login, "OPC", score};
  run.lesson.state.roster.studentCount = 1;
  run.lesson.state.currentItem = item;
}

// Calls stopSequence directly, as the end of the bank or an F10 would reach it, and compares the
// whole screen, so stray text on a row not listed fails as well. A number keeps one place for its
// sign: 12 is shown as " 12" after the space that follows "SCORE:", while -3 fills that place with
// its minus.
TEST(StopSequenceTest, TheStopScreenShowsTheItemAndEveryScore) {
  struct Case {
    int item;
    std::string login;
    long long score;
    std::string itemRow;
    std::string scoreRow;
  };
  const Case cases[] = {
      {81, "BRENAX.0", 12, "STOPPED AT QUESTION  81", "BRENAX.0     SCORE:  12"},  // the end of the bank
      {12, "AL", -3, "STOPPED AT QUESTION  12", "AL     SCORE: -3"},               // F10 during an item
      {1, "ABCDEF.1", 0, "STOPPED AT QUESTION  1", "ABCDEF.1     SCORE:  0"},
  };
  for (const Case& c : cases) {
    ScriptedLesson run;
    startLessonAt(run, c.item, c.login, c.score);
    EXPECT_EQ(manyfold::stopSequence(run.lesson), Stage::TeacherMenu);
    EXPECT_EQ(manyfold::screenText(run.screen.screen()),
              screenWith({{9, c.itemRow}, {11, c.scoreRow}, {20, kMessage}}));
    // The file name is the last letter of the class section, then at most six characters of the
    // login name: "OPC" with "BRENAX.0" gives CBRENAX.KVX, and with "AL" gives CAL.KVX.
    EXPECT_EQ(run.folder.files.count("C" + c.login.substr(0, 6) + ".KVX"), 1u) << c.itemRow;
  }
}

// Each flash's two pauses of 500 ticks last the shortest pause, 0.165 s, so that a student sees them.
TEST(StopSequenceTest, FiveFlashesOfAShortestPauseEachWayLeaveTheMessageOnRowTwenty) {
  ScriptedLesson run;
  startLessonAt(run, 5, "AL", 2);
  // Recording starts after the start-up has run, so the list holds the stop's frames alone.
  run.device.recordFrames();
  const manyfold::Ticks start = run.device.now();
  manyfold::stopSequence(run.lesson);
  // Five flashes of two pauses make ten pauses. The equality is exact, so a pause added anywhere
  // in the stop, the save included, would break it.
  EXPECT_EQ(run.device.now() - start, 10 * manyfold::kShortestPause);
  std::vector<std::string> rowTwenty;
  for (const auto& frame : run.device.presentedFrames()) rowTwenty.push_back(frame[19]);
  const std::string blank(40, ' ');
  const std::string shown = kMessage + std::string(40 - kMessage.size(), ' ');
  // Each flash blanks the row first and then shows the message, so the last frame leaves the
  // message standing. The comparison also fixes the number of frames at ten: one more present
  // during the stop would fail it.
  const std::vector<std::string> fiveFlashes{blank, shown, blank, shown, blank, shown, blank, shown, blank, shown};
  EXPECT_EQ(rowTwenty, fiveFlashes);
  EXPECT_EQ(run.textAt(20, 1), kMessage);
}

// With nobody signed in there is no class letter and no login name to build the file name from, so
// what remains is ".KVX" alone.
TEST(StopSequenceTest, AStopAtTheTitleShowsItemZeroAndNoRosterLinesAndWritesTheEmptyFile) {
  ScriptedLesson run;
  stopAtTitle(run.device);
  run.device.when("YOUR CHOICE").type("1\r");
  run.device.recordFrames();
  EXPECT_EQ(run.run(), LessonEnd::ReturnToSystem);
  std::vector<std::string> stopScreen;
  // Later matches overwrite earlier ones, so the frame compared is the last one with the message,
  // taken before the menu replaces it.
  for (const auto& frame : run.device.presentedFrames()) {
    if (frame[19].starts_with(kMessage)) stopScreen = frame;
  }
  std::vector<std::string> expected(25, std::string(40, ' '));
  // "STOPPED AT QUESTION  0" is 22 characters long, and 18 spaces fill the row to its 40 columns.
  expected[8] = "STOPPED AT QUESTION  0" + std::string(18, ' ');
  expected[19] = kMessage + std::string(40 - kMessage.size(), ' ');
  EXPECT_EQ(stopScreen, expected);
  ASSERT_EQ(run.folder.files.size(), 1u);
  EXPECT_EQ(run.folder.files.begin()->first, ".KVX");
}

// Presses F10 at moments from the first flash to the menu after a second save. Had one of them
// interrupted, the stop would start over and save again, which the count of clock readings would
// show, since a save reads the clock once.
TEST(StopSequenceTest, TheTeacherKeyChangesNothingDuringTheFlashesTheSaveAndTheMenu) {
  ScriptedLesson run;
  stopAtTitle(run.device);
  run.device.when(kMessage).teacherKey();
  run.device.when(kMessage).after(4500).teacherKey();  // the tick at which the file is written
  run.device.when("YOUR CHOICE").teacherKey();
  run.device.type("4\r");
  run.device.when("YOUR CHOICE").teacherKey();
  run.device.type("1\r");
  EXPECT_EQ(run.run(), LessonEnd::ReturnToSystem);
  // The script runs in order, so being done means that the menu came back after "4" and that its
  // prompt took the closing "1".
  EXPECT_TRUE(run.device.scriptDone());
  EXPECT_EQ(run.clock.readings, 2) << "one save at the stop and one for \"4\"";
  EXPECT_EQ(run.screen.teacherKeyState(), manyfold::TeacherKeyState::Blocked);
  EXPECT_EQ(run.textAt(21, 1), "YOUR CHOICE: ? 1");
}

// A stop at the title comes from F10 itself, but here the sequence is entered with the key still
// armed. It has to block the key before the stop screen appears, or the F10 sent at "STOPPED AT"
// would interrupt the stop already under way.
TEST(StopSequenceTest, FromTheEndOfTheBankTheKeyIsBlockedAtTheFirstStepToo) {
  ScriptedLesson run;
  startLessonAt(run, 81, "BRENAX.0", 12);
  ASSERT_EQ(run.screen.teacherKeyState(), manyfold::TeacherKeyState::Armed);
  run.device.when("STOPPED AT").teacherKey();
  run.device.when("YOUR CHOICE").teacherKey();
  run.device.type("1\r");
  EXPECT_EQ(manyfold::stopSequence(run.lesson), Stage::TeacherMenu);  // no interrupt was thrown
  EXPECT_EQ(run.textAt(20, 1), kMessage);
  EXPECT_EQ(manyfold::teacherMenu(run.lesson), HandOver{LessonEnd::ReturnToSystem});
  EXPECT_EQ(run.screen.teacherKeyState(), manyfold::TeacherKeyState::Blocked);
}

// Each case makes the save fail in its own way and then checks what is seen and what is kept: the
// failure screen, the error report, the file on the disk, and the log and score in memory, which a
// later try needs. The screen shows the reason in capitals, the report in its own case.
TEST(StopSequenceTest, AFailedSaveShowsWhyUntilAKeyThenTheMenuAndKeepsTheLesson) {
  // 15 + 60 + 9 = 84 characters, more than the 72 that two rows of 40 can hold beside the label
  // "FOLDER: ".
  const std::string longFolder = "/media/teacher/" + std::string(60, 'x') + "/class-4b";
  struct Case {
    std::string fault;
    std::function<void(ScriptedLesson&)> arrange;
    std::string fileName;
    std::map<int, std::string> reasonRows;
    std::string report;
    std::map<int, std::string> folderRows = {{8, "FOLDER: /school/class"}};
    bool newFileInPlace = false;
  };
  const Case cases[] = {
      {"read-only folder",
       [](ScriptedLesson& run) {
         run.folder.createFailure = manyfold::Status{manyfold::ResultCode::NotPermitted, "Read-only file system"};
       },
       "CBRENAX.KVX",
       {{11, "READ-ONLY FILE SYSTEM"}},
       "Read-only file system"},
      {"full disk",
       [](ScriptedLesson& run) { run.folder.freeBytes = 100; },
       "CBRENAX.KVX",
       {{11, "NO SPACE LEFT ON DEVICE"}},
       "No space left on device"},
      {"the folder's flush after the rename",
       [](ScriptedLesson& run) {
         // The flush comes after the rename, so the old file is already replaced when it fails.
         // The reason wraps between words: its first row has 36 characters, and " SURVIVE" would
         // bring it to 44, past the 40 columns.
         run.folder.folderFlushFailure = manyfold::Status{manyfold::ResultCode::Failed, "Input/output error"};
       },
       "CBRENAX.KVX",
       {{11, "THE NEW FILE IS IN PLACE BUT MAY NOT"}, {12, "SURVIVE A POWER CUT: INPUT/OUTPUT ERROR"}},
       "the new file is in place but may not survive a power cut: Input/output error",
       {{8, "FOLDER: /school/class"}},
       true},
      {"a folder too long for two rows, shown by its end",
       [&](ScriptedLesson& run) {
         // "FOLDER: ..." takes 11 columns, which leaves 29 on row 8, and row 9 takes 40, so the
         // last 69 characters are shown. Of these 84, the 15 of "/media/teacher/" are dropped and
         // the class folder's own name stays readable.
         run.folder.folderPath = longFolder;
         run.folder.createFailure = manyfold::Status{manyfold::ResultCode::NotThere, "No such file or directory"};
       },
       "CBRENAX.KVX",
       {{11, "NO SUCH FILE OR DIRECTORY"}},
       "No such file or directory",
       {{8, "FOLDER: ..." + longFolder.substr(longFolder.size() - 69, 29)},
        {9, longFolder.substr(longFolder.size() - 40)}}},
  };
  for (const Case& c : cases) {
    ScriptedLesson run;
    startLessonAt(run, 7, "BRENAX.0", 12);
    run.lesson.state.itemLog.append(7, " 7. KEPT");
    // An earlier file of the same student and class, so the save goes for this very name instead
    // of a new one. It is the copy that a failed save must leave untouched.
    const std::string lastGood = manyfold::testing::earlierSave("BRENAX.0", "OPC");
    run.folder.files["CBRENAX.KVX"] = lastGood;
    c.arrange(run);
    std::string shown;
    // Copies the screen while the failure stands on it, because the menu follows and stopSequence
    // returns only afterwards. Once filled, the copy keeps the condition true.
    const auto failureShown = [&](const manyfold::VirtualScreen& screen) {
      if (screen.rowText(5).starts_with("THE SCORES WERE NOT SAVED.")) shown = manyfold::screenText(screen);
      return !shown.empty();
    };
    // F10 comes first, while the key is blocked, and then the space, an ordinary key that ends the
    // wait.
    run.device.when(failureShown).teacherKey();
    run.device.type(" ");

    EXPECT_EQ(manyfold::stopSequence(run.lesson), Stage::TeacherMenu) << c.fault;
    EXPECT_TRUE(run.device.scriptDone()) << c.fault << ": the failure screen did not wait for a key";
    std::map<int, std::string> rows{{5, "THE SCORES WERE NOT SAVED."},
                                    {7, "FILE: " + c.fileName},
                                    {10, "REASON:"},
                                    {14, "THE LESSON IS KEPT. TO TRY AGAIN,"},
                                    {15, "CHOOSE 4. SAVE SCORES IN THE MENU."},
                                    {21, "PRESS ANY KEY FOR THE TEACHER'S MENU."}};
    // insert leaves a row that is already in the map as it is, so the case's rows must use other
    // numbers than the fixed ones; here they are 8, 9, 11 and 12.
    rows.insert(c.folderRows.begin(), c.folderRows.end());
    rows.insert(c.reasonRows.begin(), c.reasonRows.end());
    EXPECT_EQ(shown, screenWith(rows)) << c.fault;
    EXPECT_EQ(run.errors.str(), "manyfold: the score file \"" + c.fileName + "\" was not saved in the folder " +
                                    run.folder.folderPath + ": " + c.report + "\n")
        << c.fault;
    ASSERT_EQ(run.folder.files.size(), 1u) << c.fault;
    const std::string& file = run.folder.files.at("CBRENAX.KVX");
    // The old file must still be there byte for byte, except where the failure came after the
    // rename. There the new file has to be complete, down to its final line end.
    EXPECT_EQ(file == lastGood, !c.newFileInPlace) << c.fault;
    if (c.newFileInPlace) {
      EXPECT_EQ(file.substr(file.size() - 2), "\r\n") << c.fault << ": not whole";
    }
    EXPECT_EQ(run.lesson.state.itemLog.line(7), " 7. KEPT") << c.fault;
    EXPECT_EQ(run.lesson.state.roster.entry(1).score, 12) << c.fault;
    // This stays false even with the new file in place: a save that may not last counts as not
    // made, so closing the program tries again and the menu asks before it lets the teacher leave.
    EXPECT_FALSE(run.lesson.state.savedSinceStop) << c.fault;
  }
}

// Here the save succeeds, yet it still stops at a screen and writes a line to the errors, because
// the teacher would look for the file under its usual name.
TEST(StopSequenceTest, ASaveUnderANewNameSaysWhyUntilAKeyThenTheMenu) {
  struct Case {
    std::string what;
    std::string login;
    std::function<void(ScriptedLesson&)> arrange;
    std::string savedAs;
    std::map<int, std::string> reasonRows;
    std::string report;
  };
  // "BRENAX.1" and "BRENAX.2" share their first six characters and so both lead to CBRENAX.KVX;
  // the file already there names the other student and must not be replaced. In the second case
  // each "/" becomes "_", so C/ETC/P.KVX is written as C_ETC_P.KVX.
  const Case cases[] = {
      {"another student's file of the same name",
       "BRENAX.2",
       [](ScriptedLesson& run) { run.folder.files["CBRENAX.KVX"] = manyfold::testing::earlierSave("BRENAX.1", "OPC"); },
       "CBRENAX-2.KVX",
       {{11, "CBRENAX.KVX HOLDS ANOTHER STUDENT'S"}, {12, "LESSON"}},
       "CBRENAX.KVX holds another student's lesson"},
      {"a \"/\" in the login name",
       "/ETC/P",
       [](ScriptedLesson&) {},
       "C_ETC_P.KVX",
       {{11, "THE USUAL NAME C/ETC/P.KVX HOLDS"}, {12, "CHARACTERS THAT DISKS REFUSE"}},
       "the usual name C/ETC/P.KVX holds characters that disks refuse"},
  };
  for (const Case& c : cases) {
    ScriptedLesson run;
    startLessonAt(run, 7, c.login, 12);
    c.arrange(run);
    std::string shown;
    const auto noteShown = [&](const manyfold::VirtualScreen& screen) {
      if (screen.rowText(5).starts_with("THE SCORES WERE SAVED UNDER A NEW NAME."))
        shown = manyfold::screenText(screen);
      return !shown.empty();
    };
    run.device.when(noteShown).type(" ");

    EXPECT_EQ(manyfold::stopSequence(run.lesson), Stage::TeacherMenu) << c.what;
    EXPECT_TRUE(run.device.scriptDone()) << c.what << ": the screen did not wait for a key";
    std::map<int, std::string> rows{{5, "THE SCORES WERE SAVED UNDER A NEW NAME."},
                                    {7, "FILE: " + c.savedAs},
                                    {8, "FOLDER: /school/class"},
                                    {10, "REASON:"},
                                    {14, "THE REPORT READS THE STUDENT'S NAME"},
                                    {15, "FROM INSIDE THE FILE."},
                                    {21, "PRESS ANY KEY FOR THE TEACHER'S MENU."}};
    rows.insert(c.reasonRows.begin(), c.reasonRows.end());
    EXPECT_EQ(shown, screenWith(rows)) << c.what;
    EXPECT_EQ(run.errors.str(), "manyfold: the score file was saved as \"" + c.savedAs +
                                    "\" in the folder /school/class: " + c.report + "\n")
        << c.what;
    EXPECT_TRUE(run.folder.files.contains(c.savedAs)) << c.what;
    // Unlike a failure, a save under another name counts as saved, so the menu has no reason to
    // ask again.
    EXPECT_TRUE(run.lesson.state.savedSinceStop) << c.what;
  }
}

// The clock readings count the saves. A close during the flashes comes before the stop's own save,
// so closing has to make the only one. At the menu the stop has already saved, and closing adds
// nothing to the one or two saves made.
TEST(StopSequenceTest, ClosingSavesOnlyWhatIsNotSavedSinceTheStop) {
  struct Case {
    std::string moment;
    std::function<void(manyfold::ScriptedDevice&)> script;
    int saves;
  };
  const Case cases[] = {
      {"during the flashes", [](auto& device) { device.when(kMessage).closeRequest(); }, 1},
      {"at the menu after the save", [](auto& device) { device.when("YOUR CHOICE").closeRequest(); }, 1},
      {"at the menu after a second save",
       [](auto& device) { device.when("YOUR CHOICE").type("4\r").when("YOUR CHOICE").closeRequest(); }, 2},
  };
  for (const Case& c : cases) {
    ScriptedLesson run;
    stopAtTitle(run.device);
    c.script(run.device);
    EXPECT_EQ(run.run(), LessonEnd::ReturnToSystem) << c.moment;
    EXPECT_EQ(run.clock.readings, c.saves) << c.moment;
    EXPECT_EQ(run.folder.files.count(".KVX"), 1u) << c.moment;
  }
}

TEST(StopSequenceTest, ClosingAfterAFailedSaveTriesAgainAndReportsIt) {
  ScriptedLesson run;
  stopAtTitle(run.device);
  run.device.when("THE SCORES WERE NOT SAVED.").closeRequest();
  // The failure stays set for the whole run, so the save made on closing meets it too. That gives
  // two clock readings, the same report twice, and an end that says a failure was reported.
  run.folder.createFailure = manyfold::Status{manyfold::ResultCode::NotPermitted, "Permission denied"};
  EXPECT_EQ(run.run(), LessonEnd::FailureReported);
  EXPECT_EQ(run.clock.readings, 2);
  const std::string report =
      "manyfold: the score file \".KVX\" was not saved in the folder /school/class: Permission denied\n";
  EXPECT_EQ(run.errors.str(), report + report);
}

TEST(StopSequenceTest, ClosingDuringALessonWritesTheFileAsAStopWould) {
  ScriptedLesson run;
  startLessonAt(run, 3, "AL", 4);
  run.lesson.state.itemLog.append(3, " 3. OX");
  // Returns true both when it writes the file and when there is nothing left to write; the second
  // call below returns true without reading the clock again.
  EXPECT_TRUE(manyfold::saveBeforeClosing(run.lesson));
  ASSERT_EQ(run.folder.files.count("CAL.KVX"), 1u);
  const std::string& file = run.folder.files.at("CAL.KVX");
  // Line n after the header belongs to item n, and an item without a log still gets its empty
  // line. Items 1 and 2 are therefore two bare line ends before " 3. OX".
  EXPECT_NE(file.find("OVERALL SCORES FOR AL:  4\r\n\r\n\r\n 3. OX\r\n"), std::string::npos) << file;
  EXPECT_TRUE(manyfold::saveBeforeClosing(run.lesson));
  EXPECT_EQ(run.clock.readings, 1) << "saved already";
}

// Whole lessons, signed in and answered on the keyboard, down to the file they leave.

std::string scoreFileHeader(const std::string& name, const std::string& names, const std::string& scores) {
  // zoneAdvance fills up to the next zone of 14 columns. ABRENAX.KVX has 11 characters and gets 3
  // spaces; the date and time then take 28, so the names start after 42. "BRENAX.0OPA" ends at 53
  // and gets 3 spaces to reach 56. The 40 spaces are the blank score summary that start-up leaves.
  return name + manyfold::zoneAdvance(name.size()) + "01-09-2026    14:05:09      " + names +
         manyfold::zoneAdvance(42 + names.size()) + std::string(40, ' ') + scores;
}

void setSaveTime(ScriptedLesson& run) {
  using namespace std::chrono;
  // 8.731 seconds must appear as 09 in the header, so the time is rounded to the nearest second,
  // not cut.
  run.clock.time = manyfold::LocalTime{local_days{2026y / January / 9} + 14h + 5min + 8s + 731ms};
}

TEST(WholeLessonStopTest, OneItemAnsweredWrongThenRightThenF10GivesItsFile) {
  namespace script = manyfold::script;
  ScriptedLesson run;
  setSaveTime(run);
  script::beginLesson(run.device);
  const manyfold::NounItem item = script::lessonItem(1);
  // Gives a code from 1 to 4 that differs from the right one: 1 becomes 2, and 4 wraps round to 1.
  const int wrongSpelling = item.spellingCode % 4 + 1;
  const int wrongSound = item.soundCode % 4 + 1;
  script::chooseOnMarker(run.device, script::Question::Spelling, wrongSpelling);
  script::chooseOnMarker(run.device, script::Question::Spelling, item.spellingCode);
  script::chooseOnMarker(run.device, script::Question::Pronunciation, wrongSound);
  script::chooseOnMarker(run.device, script::Question::Pronunciation, item.soundCode);
  script::typeSentenceAnswer(run.device, "GEESE");
  script::continueFromHint(run.device);
  script::typeSentenceAnswer(run.device, item.answer);
  script::closeSentence(run.device);
  script::continueFromScores(run.device);
  run.device.when(manyfold::showsAt(20, 1, script::kSpellingLegend)).teacherKey();  // item 2 on the screen
  run.device.when("YOUR CHOICE").type("1\r");

  EXPECT_EQ(run.run(), LessonEnd::ReturnToSystem);
  ASSERT_EQ(run.folder.files.size(), 1u);
  ASSERT_EQ(run.folder.files.count("ABRENAX.KVX"), 1u);
  const std::string itemLine = script::logSeed(1) + manyfold::numberText(wrongSpelling) + " WRONG//" +
                               manyfold::numberText(item.spellingCode) + " RIGHT//" + manyfold::numberText(wrongSound) +
                               " WRONG//" + manyfold::numberText(item.soundCode) + " RIGHT//GEESE WRONG" + item.answer +
                               " RIGHT";
  std::string expected = scoreFileHeader("ABRENAX.KVX", "BRENAX.0OPA", "OVERALL SCORES FOR BRENAX.0:  1") + "\r\n" +
                         itemLine + "\r\n" + script::logSeed(2) + "\r\n";
  // The file has 100 log lines however far the lesson got; slots 3 to 100 add 98 empty ones.
  for (int slot = 3; slot <= 100; ++slot) expected += "\r\n";
  EXPECT_EQ(run.folder.files.at("ABRENAX.KVX"), expected);
}

// No F10 is scripted: after item 80 the lesson goes on to 81, finds the end of the bank and stops
// by itself.
TEST(WholeLessonStopTest, TheEndOfTheBankStopsAtEightyOneAndSavesEveryItem) {
  namespace script = manyfold::script;
  ScriptedLesson run;
  setSaveTime(run);
  script::beginLesson(run.device, "3");
  script::answerItemsRight(run.device, 1, 80);
  run.device.when("YOUR CHOICE").type("1\r");
  run.device.recordFrames();

  EXPECT_EQ(run.run(), LessonEnd::ReturnToSystem);
  bool stoppedAtEightyOne = false;
  for (const auto& frame : run.device.presentedFrames()) {
    stoppedAtEightyOne = stoppedAtEightyOne || frame[8].starts_with("STOPPED AT QUESTION  81 ");
  }
  EXPECT_TRUE(stoppedAtEightyOne);
  // Three questions right at the first try give 3 points an item, and 80 items give 240.
  std::string expected = scoreFileHeader("ABRENAX.KVX", "BRENAX.0OPA", "OVERALL SCORES FOR BRENAX.0:  240") + "\r\n";
  for (int slot = 1; slot <= 80; ++slot) expected += script::rightAtFirstTryLogLine(slot) + "\r\n";
  // The stop names item 81, but that slot is the end mark and not a question, so its line stays
  // empty like the rest.
  for (int slot = 81; slot <= 100; ++slot) expected += "\r\n";
  ASSERT_EQ(run.folder.files.count("ABRENAX.KVX"), 1u);
  EXPECT_EQ(run.folder.files.at("ABRENAX.KVX"), expected);
}

}  // namespace
