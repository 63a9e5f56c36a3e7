// A lesson closed mid-item and resumed from its closing save's file: at every kind of moment of item 3 the
// resumed lesson takes up the question it stood in, and the file it writes at its stop is the file of the
// lesson that was never interrupted. Files that are not a closing save of a lesson under way are refused.
#include "lesson/resume.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frontends/scripted/scripted_lesson.h"
#include "harness/lesson_plan.h"
#include "harness/lesson_script.h"
#include "scorefile/lesson_save.h"

namespace manyfold {
namespace {

using script::Question;
using Step = std::function<void(ScriptedDevice&)>;

// The dwell count that speed 2 sets. The tests below read the same saved bytes with 25000, 90000
// and 30000 and expect different outcomes, so the speed comes from the caller and not from the
// file.
constexpr int kMedium = 25000;
constexpr std::string_view kRunId = "0123456789abcdef0123456789abcdef";  // the resumed lesson keeps its run
// playedFile looks the save up under this name, so a lesson that stored its file under another
// name counts as having written none.
const std::string kFileName = "ABRENAX.KVX";

// One student's lesson, action by action: items 1 and 2 right, item 3 with a wrong spelling and a wrong
// sentence, item 4 right, then the teacher key at item 5's marker and "1. RETURN TO DOS".
std::vector<Step> lessonSteps() {
  const NounItem third = script::lessonItem(3);
  const int wrongSpelling = script::wrongChoice(third.spellingCode);
  // Interruption refers to these steps by position: 0 signs in, 2 to 4 answer item 3's marker
  // questions, 5 to 7 its sentence, 8 and 9 leave the item, 10 is item 4 and 11 the stop. A step
  // added or moved shifts stepsBefore and resumedFrom in the cases below. The lambdas copy `third`
  // and `wrongSpelling` because they run after this function's locals are gone.
  std::vector<Step> steps = {
      [](ScriptedDevice& device) { script::beginLesson(device); },
      [](ScriptedDevice& device) { script::answerItemsRight(device, 1, 2); },
      [=](ScriptedDevice& device) { script::chooseOnMarker(device, Question::Spelling, wrongSpelling); },
      [=](ScriptedDevice& device) { script::chooseOnMarker(device, Question::Spelling, third.spellingCode); },
      [=](ScriptedDevice& device) { script::chooseOnMarker(device, Question::Pronunciation, third.soundCode); },
      [](ScriptedDevice& device) { script::typeSentenceAnswer(device, "WRONG WORD"); },
      [](ScriptedDevice& device) { script::continueFromHint(device); },
      [=](ScriptedDevice& device) { script::typeSentenceAnswer(device, third.answer); },
      [](ScriptedDevice& device) { script::closeSentence(device); },
      [](ScriptedDevice& device) { script::continueFromScores(device); },
      [](ScriptedDevice& device) { script::answerItemRight(device, 4); },
      [](ScriptedDevice& device) {
        // The item number belongs to the condition because the spelling marker walks at the
        // earlier items too.
        device.when(script::allOf(showsAt(3, 10, "WORD #  5"), script::markerOn(Question::Spelling, 2))).teacherKey();
        device.when("YOUR CHOICE").type("1\r");
      },
  };
  return steps;
}

// Ties a condition to item 3 by its heading in row 3; a marker or a flash alone would not tell
// which item the lesson stands in.
ScreenCondition atItemThree(ScreenCondition condition) {
  return script::allOf(showsAt(3, 10, "WORD #  3"), std::move(condition));
}

// True once something other than blanks stands in rows 13 to 18 while row 20 still begins with the
// spelling legend. The legend comes first because text in those rows would also match on other
// screens.
bool classWordClimbs(const VirtualScreen& screen) {
  if (!screen.rowText(20).starts_with(script::kSpellingLegend)) return false;
  for (int row = 13; row <= 18; ++row) {
    if (screen.rowText(row).find_first_not_of(' ') != std::string::npos) return true;
  }
  return false;
}

// One moment at which a lesson is closed, with the place its save must resume at. The default 0 in
// resumedFrom means "go on with step stepsBefore"; another number skips steps that the resumed
// lesson no longer asks for.
struct Interruption {
  const char* moment;
  std::size_t stepsBefore;  // the lesson's steps done before the tab closes
  ScreenCondition when;
  ResumePoint resumesAt;
  std::size_t resumedFrom = 0;  // the step the resumed lesson goes on with, when not the next one
};

// Scripts the steps from `from` up to but not including `to`, then plays them from the stage
// `first`. The steps only prepare the device's input, so a resumed state must be in `run` before
// this call. Returns an empty string when no file of the expected name was left.
std::string playedFile(const std::vector<Step>& steps, std::size_t from, std::size_t to, ScriptedLesson& run,
                       Stage first = Stage::StartUp) {
  for (std::size_t step = from; step < to; ++step) steps[step](run.device);
  run.run(first);
  return run.folder.files.contains(kFileName) ? run.folder.files.at(kFileName) : "";
}

// Plays the lesson once without a break for the expected bytes. Then, for each case, it closes a
// second lesson at the moment, reads its save back and lets a third lesson finish from there with
// the remaining steps.
TEST(Resume, AtEveryKindOfMomentOfItemThreeTheResumedLessonWritesTheUninterruptedFile) {
  const NounItem third = script::lessonItem(3);
  const std::vector<Step> steps = lessonSteps();
  ScriptedLesson uninterrupted;
  const std::string expected = playedFile(steps, 0, steps.size(), uninterrupted);
  ASSERT_FALSE(expected.empty());
  const int wrongSpelling = script::wrongChoice(third.spellingCode);
  // A choice made but not yet judged or scored travels in the resume point, so the script does not
  // choose again: with the class word climbing, steps 0 to 3 are done and the resumed lesson goes
  // on at step 4, the pronunciation. The last flag is set after a wrong sentence, where step 6
  // must still pass the hint. Once the sentence is completed the point is item 4, not yet begun,
  // so steps 8 and 9 are left out and step 10 follows.
  const Interruption cases[] = {
      {"the spelling marker walks",
       2,
       atItemThree(script::markerOn(Question::Spelling, 2)),
       {3, true, ItemQuestion::Spelling, std::nullopt, std::nullopt, false}},
      {"WRONG flashes, the choice not yet judged",
       3,
       atItemThree(showsAt(15, 10, "WRONG")),
       {3, true, ItemQuestion::Spelling, wrongSpelling, std::nullopt, false}},
      {"the class word climbs, the choice not yet scored",
       4,
       atItemThree(classWordClimbs),
       {3, true, ItemQuestion::Spelling, third.spellingCode, std::nullopt, false}},
      {"the pronunciation marker walks",
       4,
       atItemThree(script::markerOn(Question::Pronunciation, 2)),
       {3, true, ItemQuestion::Pronunciation, std::nullopt, std::nullopt, false}},
      {"the sentence waits for its answer",
       5,
       script::sentencePrompt(),
       {3, true, ItemQuestion::Sentence, std::nullopt, std::nullopt, false}},
      {"the wrong sentence's flashes",
       6,
       atItemThree(showsAt(15, 10, "WRONG")),
       {3, true, ItemQuestion::Sentence, std::nullopt, std::nullopt, true}},
      {"the hint",
       6,
       shows("PRESS RETURN/ENTER TO CONTINUE"),
       {3, true, ItemQuestion::Sentence, std::nullopt, std::nullopt, true}},
      {"the completed sentence",
       8,
       showsAt(20, 1, "PRESS <ENTER> PLEASE."),
       {4, false, ItemQuestion::Spelling, std::nullopt, std::nullopt, false},
       10},
      {"the score panel",
       9,
       showsAt(21, 1, "PRESS ANY KEY TO CONTINUE."),
       {4, false, ItemQuestion::Spelling, std::nullopt, std::nullopt, false},
       10},
  };
  for (const Interruption& c : cases) {
    ScriptedLesson closed;
    for (std::size_t step = 0; step < c.stepsBefore; ++step) steps[step](closed.device);
    // The close request is scripted after the steps, so an earlier screen that also fits, such as
    // the WRONG of the spelling, does not set it off in the sentence's case.
    closed.device.when(c.when).closeRequest();
    EXPECT_EQ(closed.run(), LessonEnd::ReturnToSystem) << c.moment;
    // An assertion that ends the test, because the lookup by name below would throw if the file
    // were absent.
    ASSERT_EQ(closed.folder.files.count(kFileName), 1u) << c.moment;
    const std::string closingSave = closed.folder.files.at(kFileName);

    ReadResult<LessonState> resumed = resumedLessonState(closingSave, kMedium);
    ASSERT_TRUE(resumed.value) << c.moment << ": " << resumed.problem;
    EXPECT_EQ(resumed.value->resumeAt, c.resumesAt) << c.moment;
    // The score is compared with the closed lesson's own state, and before the resumed state is
    // moved away.
    EXPECT_EQ(resumed.value->roster.entry(1).score, closed.state().roster.entry(1).score) << c.moment;
    ScriptedLesson goneOn;
    goneOn.lesson.state = std::move(*resumed.value);
    std::string firstItemShown;
    // Keeps just the first item heading presented. The finished file would not show whether a
    // completed item 3 had appeared again, but this heading does.
    goneOn.device.onPresent([&firstItemShown](const VirtualScreen& screen) {
      if (firstItemShown.empty() && screen.rowText(3).find("WORD #") != std::string::npos) {
        firstItemShown = textFrom(screen.rowText(3), 10);
      }
    });
    // For the hint this is 6, its stepsBefore; for the score panel it is 10 instead of 9.
    const std::size_t from = c.resumedFrom != 0 ? c.resumedFrom : c.stepsBefore;
    // Starting at the resume stage passes over the sign-in, which is why step 0 is not scripted
    // again.
    const std::string finished = playedFile(steps, from, steps.size(), goneOn, Stage::Resume);
    EXPECT_EQ(finished, expected) << c.moment;
    EXPECT_EQ(firstItemShown, c.resumesAt.itemBegun ? "WORD #  3" : "WORD #  4") << c.moment;
    const StoredComparison later = compareStored(closingSave, finished, {"BRENAX.0", "OPA"}, kRunId, kRunId);
    EXPECT_EQ(later, (StoredComparison{StoredRelation::SameLesson, false})) << c.moment << ": a later save of its run";
  }
}

// The file of a lesson closed where the condition first holds, after the script.
std::string closingSaveAt(const Step& script, ScreenCondition when) {
  ScriptedLesson closed;
  script(closed.device);
  closed.device.when(std::move(when)).closeRequest();
  closed.run();
  // Takes the first file whatever its name, since a lesson closed at the title has no login name
  // yet.
  return closed.folder.files.empty() ? "" : closed.folder.files.begin()->second;
}

std::string withLine(std::string file, int lineNumber, const std::string& line) {
  std::size_t start = 0;
  for (int skipped = 1; skipped < lineNumber; ++skipped) start = file.find("\r\n", start) + 2;
  return file.replace(start, file.find("\r\n", start) - start, line);
}

std::string withLfLineEnds(std::string file) {
  // Erasing the CR leaves `at` on the LF, and the search goes on from there; a CR without an LF
  // stays.
  for (std::size_t at = file.find("\r\n"); at != std::string::npos; at = file.find("\r\n", at)) file.erase(at, 1);
  return file;
}

// Reads saves closed at different stages, and altered copies of a good one. An empty problem in a
// case means that the save must be accepted.
TEST(Resume, OnlyAClosingSaveOfALessonUnderWayIsResumed) {
  const Step toItemThree = [](ScriptedDevice& device) {
    script::beginLesson(device);
    script::answerItemsRight(device, 1, 2);
  };
  const Step toSpeed = [](ScriptedDevice& device) {
    script::startProgram(device);
    script::typeLoginName(device, "BRENAX.03");
    script::typeClassSection(device, "OPA");
    script::continueFromInstructions(device);
  };
  const Step toTitle = [](ScriptedDevice& device) { device.when("CAPS LOCK").type(" "); };
  const std::string atItemThreeFile = closingSaveAt(toItemThree, atItemThree(script::markerOn(Question::Spelling, 2)));
  struct Case {
    const char* name;
    std::string bytes;
    int dwellCount;
    std::string problem;
  };
  // The first three cases share the same bytes, so the dwell count alone decides: 90000, the
  // extra-slow speed, is taken and 30000 is refused. A lesson closed at the title does write a
  // file, as its problem differs from that of empty bytes.
  const Case cases[] = {
      {"the closing save", atItemThreeFile, kMedium, ""},
      {"at the extra-slow speed", atItemThreeFile, 90000, ""},
      {"a speed the lesson has not", atItemThreeFile, 30000, "the speed is not one of the lesson's"},
      {"no file", "", kMedium, "the file is empty"},
      {"closed at the title", closingSaveAt(toTitle, shows("PRESS S TO START")), kMedium, "no student had signed in"},
      {"closed at the speed screen", closingSaveAt(toSpeed, showsAt(7, 1, "3. FAST")), kMedium,
       "the lesson had not reached its first item"},
      {"an item cut short before another", withLine(atItemThreeFile, 2, script::logSeed(1)), kMedium,
       "the items are not those of one lesson"},
      {"copied with LF line ends", withLfLineEnds(atItemThreeFile), kMedium, "the file is not one this lesson wrote"},
  };
  for (const Case& c : cases) {
    const ReadResult<LessonState> resumed = resumedLessonState(c.bytes, c.dwellCount);
    EXPECT_EQ(resumed.problem, c.problem) << c.name;
    // A state is handed out exactly when no problem is reported.
    EXPECT_EQ(resumed.value.has_value(), c.problem.empty()) << c.name;
  }
}

// Starts from a state that can be resumed and spoils one condition per case, so a failure points
// at that condition. The items run from 1 to 80: 80 is still resumable, 0 and 81 are not.
TEST(Resume, ALessonCanBeResumedOnlyAtAnItemBetweenItsStartAndItsStop) {
  LessonState atItem;
  loadItemBank(atItem.bank);
  atItem.roster.studentCount = 1;
  atItem.dwellCount = kMedium;
  atItem.currentItem = 3;
  struct Case {
    const char* name;
    std::function<void(LessonState&)> change;
    TeacherKeyState teacherKey;
    bool resumable;
  };
  const Case cases[] = {
      {"at an item", [](LessonState&) {}, TeacherKeyState::Armed, true},
      {"at the last item", [](LessonState& state) { state.currentItem = 80; }, TeacherKeyState::Armed, true},
      {"at the end marker", [](LessonState& state) { state.currentItem = 81; }, TeacherKeyState::Armed, false},
      {"before the first item", [](LessonState& state) { state.currentItem = 0; }, TeacherKeyState::Armed, false},
      {"in the stop", [](LessonState&) {}, TeacherKeyState::Blocked, false},
      {"no speed", [](LessonState& state) { state.dwellCount = 0; }, TeacherKeyState::Armed, false},
      {"nobody signed in", [](LessonState& state) { state.roster.studentCount = 0; }, TeacherKeyState::Armed, false},
  };
  for (const Case& c : cases) {
    // A fresh copy keeps one case's change out of the next.
    LessonState state = atItem;
    c.change(state);
    EXPECT_EQ(canResume(state, c.teacherKey), c.resumable) << c.name;
  }
}

}  // namespace
}  // namespace manyfold
