// The flashes of "WRONG" and "STOP! CALL THE TEACHER.": blinking with each state at least the shortest
// pause, and with reduced motion shown steadily for the same whole time, the lesson's log and file unchanged.
#include "lesson/flash.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "frontends/scripted/scripted_lesson.h"
#include "harness/lesson_script.h"
#include "lesson/stop_sequence.h"

namespace manyfold {
namespace {

using script::Question;

using Changes = std::vector<std::pair<Ticks, std::string>>;

// Notes when the row's text at the column changed, as the front end was shown it, from the first frame on.
void noteChanges(ScriptedLesson& run, int row, int column, std::size_t width, Changes& changes) {
  run.device.onPresent([&changes, &run, row, column, width](const VirtualScreen& screen) {
    const std::string shown = screen.rowText(row).substr(static_cast<std::size_t>(column - 1), width);
    if (changes.empty() || changes.back().second != shown) changes.emplace_back(run.device.now(), shown);
  });
}

TEST(Flash, ItsTimeIsEveryStateAtItsLength) {
  EXPECT_EQ(flashTime({.count = 3, .stateTicks = 500}), 6 * kShortestPause);
  EXPECT_EQ(flashTime({.count = 5, .stateTicks = 500}), 10 * kShortestPause);
  EXPECT_EQ(flashTime({.count = 2, .stateTicks = 10000}), 4 * 10000);
  EXPECT_EQ(flashTime({.count = 0, .stateTicks = 500}), 0);
}

// Both forms of a flash, for a flash that starts shown and one that starts blank: the states the front end
// is shown, with the ticks each came at.
TEST(Flash, BlinkingOrSteadyTheFlashTakesTheSameTimeAndEndsTheSame) {
  const Ticks state = kShortestPause;
  struct Case {
    const char* name;
    Motion motion;
    Flash::Starts starts;
    Changes shown;
  };
  const Case cases[] = {
      {"blinking, shown first",
       Motion::Full,
       Flash::Starts::Shown,
       {{0, "WRONG"}, {state, "     "}, {2 * state, "WRONG"}, {3 * state, "     "}}},
      {"steady, shown first", Motion::Reduced, Flash::Starts::Shown, {{0, "WRONG"}, {4 * state, "     "}}},
      {"blinking, blank first",
       Motion::Full,
       Flash::Starts::Blank,
       {{0, "     "}, {state, "WRONG"}, {2 * state, "     "}, {3 * state, "WRONG"}}},
      {"steady, blank first", Motion::Reduced, Flash::Starts::Blank, {{0, "WRONG"}}},
  };
  for (const Case& c : cases) {
    ScriptedLesson run;
    run.lesson.accommodations.motion = c.motion;
    Changes changes;
    noteChanges(run, 15, 10, 5, changes);
    showFlash(run.lesson, {.row = 15,
                           .column = 10,
                           .text = "WRONG",
                           .blank = "     ",
                           .starts = c.starts,
                           .count = 2,
                           .stateTicks = 500});
    run.screen.pause(1);  // the flash's last state reaches the front end at the next wait
    EXPECT_EQ(changes, c.shown) << c.name;
    EXPECT_EQ(run.device.now(), 4 * state + 1) << c.name;
  }
}

// A wrong answer's "WRONG" stays for the three flashes' whole time, then goes; the question comes again at
// the same tick as with the blinking flashes, and the log and the score are the same.
TEST(Flash, ReducedMotionShowsWrongSteadilyAndChangesNothingElse) {
  struct Seen {
    Changes wrong;
    std::optional<Ticks> askedAgain;
    std::string log;
    long long score = 0;
  };
  const auto play = [](Motion motion) {
    ScriptedLesson run;
    run.lesson.accommodations.motion = motion;
    run.device.setIdleLimit(1'000'000);
    Seen seen;
    noteChanges(run, 15, 10, 5, seen.wrong);
    script::beginLesson(run.device);
    script::chooseOnMarker(run.device, Question::Spelling, 2);
    run.device.when(script::noteTick(script::allOf(script::markerOn(Question::Spelling, 1), showsAt(15, 10, "     ")),
                                     run.device, seen.askedAgain));
    run.device.type("k");
    run.run();
    seen.log = run.state().itemLog.line(1);
    seen.score = run.state().roster.entry(1).score;
    return seen;
  };
  const Seen blinking = play(Motion::Full);
  const Seen steady = play(Motion::Reduced);
  ASSERT_EQ(steady.wrong.size(), 3u) << "blank, WRONG, blank";
  EXPECT_EQ(steady.wrong[1].second, "WRONG");
  EXPECT_EQ(steady.wrong[2].first - steady.wrong[1].first, 6 * kShortestPause);
  EXPECT_EQ(blinking.wrong.size(), 7u);
  EXPECT_EQ(steady.askedAgain, blinking.askedAgain);
  EXPECT_EQ(steady.log, blinking.log);
  EXPECT_EQ(steady.score, blinking.score);
}

TEST(Flash, ReducedMotionShowsTheStopMessageSteadilyForTheFiveFlashesTime) {
  ScriptedLesson run;
  run.lesson.accommodations.motion = Motion::Reduced;
  run.device.when("CAPS LOCK").type("X").when("PRESS S").type("S");
  ASSERT_EQ(startUp(run.lesson), Stage::SignIn);
  run.lesson.state.roster.entry(1) = {"AL", "OPC", 2};
  run.lesson.state.roster.studentCount = 1;
  Changes changes;
  noteChanges(run, 20, 1, kTextColumns, changes);
  const Ticks start = run.device.now();
  EXPECT_EQ(stopSequence(run.lesson), Stage::TeacherMenu);
  EXPECT_EQ(run.device.now() - start, 10 * kShortestPause);
  const std::string message = "STOP! CALL THE TEACHER.";
  ASSERT_EQ(changes.size(), 1u) << "the message alone, from the first frame of the stop screen";
  EXPECT_EQ(changes[0].second, message + std::string(kTextColumns - message.size(), ' '));
  EXPECT_EQ(run.folder.files.count("CAL.KVX"), 1u);
}

}  // namespace
}  // namespace manyfold
