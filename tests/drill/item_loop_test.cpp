// The item loop: the seed of each log line, the turn rotation, the score panel at the end of every item,
// and how a score moves over an item's questions.
#include "drill/item_loop.h"

#include <gtest/gtest.h>

#include "frontends/scripted/scripted_lesson.h"
#include "harness/lesson_script.h"

namespace manyfold {
namespace {

using script::Question;
using script::SeenScreen;

// Ends the runs below that stop at a question whose marker still walks.
constexpr Ticks kShortIdle = 1'000'000;

TEST(AdvanceTurn, OneStudentKeepsTheTurnAndThreeGoRound) {
  struct Case {
    int studentCount;
    int turnIndex;
    int next;
  };
  // The turn counts from 1, so with three students the step from 3 goes to 1, and a lone student
  // steps from 1 to 1.
  const Case cases[] = {{1, 1, 1}, {3, 1, 2}, {3, 2, 3}, {3, 3, 1}};
  for (const Case& c : cases) {
    ScriptedLesson run;
    run.lesson.state.roster.studentCount = c.studentCount;
    run.lesson.state.turnIndex = c.turnIndex;
    advanceTurn(run.lesson);
    EXPECT_EQ(run.state().turnIndex, c.next) << c.turnIndex << " of " << c.studentCount;
  }
}

TEST(ShowItemScores, ShowsEveryStudentsStoredScoreThenWaitsForAnyKey) {
  ScriptedLesson run;
  Roster& roster = run.lesson.state.roster;
  // Three students are in the lesson although four entries are filled below; row 13 must stay
  // empty, because the panel goes by this count and not by what the entries hold.
  roster.studentCount = 3;
  roster.entry(1) = {"ANNA", "OPA", 12};
  roster.entry(2) = {"BRENAX.0", "OPB", -3};
  roster.entry(3) = {"CEM", "OPC", 0};
  roster.entry(4) = {"UNUSED", "OPD", 99};
  // The turn is on the second student, yet the list still begins with the first.
  run.lesson.state.turnIndex = 2;
  // An extended key, to show that the panel does not insist on a character.
  run.device.when(showsAt(21, 1, "PRESS ANY KEY TO CONTINUE.")).press(extendedKey(scan::kF1));
  showItemScores(run.lesson);
  // A score is printed with a place for its sign, hence two blanks before 12 but one before -3.
  // Student n stands on row 9 + n.
  EXPECT_EQ(run.textAt(10, 1), "ANNA     SCORE:  12");
  EXPECT_EQ(run.textAt(11, 1), "BRENAX.0     SCORE: -3");
  EXPECT_EQ(run.textAt(12, 1), "CEM     SCORE:  0");
  EXPECT_EQ(run.textAt(13, 1), "");
  EXPECT_TRUE(run.device.scriptDone()) << "the key was taken";
}

TEST(ItemLoop, EachItemStartsItsLogLineWithTheSeedBeforeItsFirstQuestion) {
  ScriptedLesson run;
  run.device.setIdleLimit(kShortIdle);
  script::beginLesson(run.device);
  script::answerItemRight(run.device, 1);
  run.run();
  // Written out in full here, where other tests build the start with script::logSeed. The seed
  // ends in one blank and the number brings its own, so two blanks stand before the 1.
  EXPECT_EQ(run.state().itemLog.line(1), " 1. BEACH TURKEY HAS MANY ------.  1 RIGHT// 3 RIGHT//BEACHES RIGHT");
  // No answer was given to item 2, so its line holds the seed and nothing more: it is written
  // before the first question is answered.
  EXPECT_EQ(run.state().itemLog.line(2), " 2. GRASS PLEASE DO NOT WALK ON THE ------. ");
  EXPECT_EQ(run.state().itemLog.line(3), "");
  EXPECT_EQ(run.state().currentItem, 2);
  // With one student, moving the turn on after item 1 leaves it at 1.
  EXPECT_EQ(run.state().turnIndex, 1);
}

TEST(ItemLoop, AKeyAlreadyWaitingEndsTheScorePanelAtOnce) {
  ScriptedLesson run;
  run.device.setIdleLimit(kShortIdle);
  script::beginLesson(run.device);
  const NounItem beach = script::lessonItem(1);
  script::chooseOnMarker(run.device, Question::Spelling, beach.spellingCode);
  script::chooseOnMarker(run.device, Question::Pronunciation, beach.soundCode);
  script::typeSentenceAnswer(run.device, beach.answer);
  // Both keys are typed at the closing prompt: ENTER ends the sentence question, and the blank is
  // still waiting when the score panel asks for a key.
  run.device.when(showsAt(20, 1, "PRESS <ENTER> PLEASE.")).type("\r ");
  run.run();
  // The blank was used up by the panel; had it answered the spelling question, a choice would
  // follow the seed.
  EXPECT_EQ(run.state().itemLog.line(2), script::logSeed(2)) << "the next item began without a further step";
  EXPECT_EQ(run.textAt(10, 15), "GRASS");
}

// 0, a wrong spelling answer (-1, set back to 0 by the next try's screen), right (1); two wrong pronunciation
// answers (-1, shown negative), right (0); two wrong sentence answers (-1, shown on the next try, then -2),
// right (-1, shown on the panel);
// the next item's spelling screen sets it back to 0, and its right answer makes it 1.
TEST(ItemLoop, AScoreMovesByOnePointAndOnlyTheSpellingScreenSetsANegativeOneBackToZero) {
  ScriptedLesson run;
  SeenScreen spellingAgain, pronunciationAgain, sentenceAgain, panel, nextSpelling;
  run.device.setIdleLimit(kShortIdle);
  script::beginLesson(run.device);
  script::chooseOnMarker(run.device, Question::Spelling, 2);
  // The capture keeps the screen at the moment its condition holds, so the score shown during a
  // try can be checked after later screens have replaced it.
  run.device.when(script::capture(script::markerOn(Question::Spelling, 1), spellingAgain)).type("k");
  script::chooseOnMarker(run.device, Question::Pronunciation, 1);
  script::chooseOnMarker(run.device, Question::Pronunciation, 2);
  run.device.when(script::capture(script::markerOn(Question::Pronunciation, 3), pronunciationAgain)).type("k");
  script::typeSentenceAnswer(run.device, "X");
  script::continueFromHint(run.device);
  run.device.when(script::capture(script::sentencePrompt(), sentenceAgain)).type("Y\r");
  script::continueFromHint(run.device);
  script::typeSentenceAnswer(run.device, "BEACHES");
  script::closeSentence(run.device);
  run.device.when(script::capture(showsAt(21, 1, "PRESS ANY KEY TO CONTINUE."), panel)).type(" ");
  // GRASS takes choice 4, so this key brings the score from 0 to the 1 checked at the end.
  run.device.when(script::capture(script::markerOn(Question::Spelling, 4), nextSpelling)).type("k");
  run.run();

  EXPECT_EQ(spellingAgain.textAt(1, 15), "SCORE:  0");
  EXPECT_EQ(pronunciationAgain.textAt(1, 15), "SCORE: -1");
  EXPECT_EQ(sentenceAgain.textAt(1, 15), "SCORE: -1");
  // The second wrong sentence answer made it -2 and the right one -1; the panel shows the negative
  // score as it is stored.
  EXPECT_EQ(panel.textAt(10, 1), "BRENAX.0     SCORE: -1");
  EXPECT_EQ(panel.textAt(11, 1), "");
  EXPECT_EQ(nextSpelling.textAt(1, 15), "SCORE:  0");
  EXPECT_EQ(run.state().roster.entry(1).score, 1);
  // One wrong spelling, two wrong pronunciation and two wrong sentence answers.
  EXPECT_EQ(run.device.bellCount(), 5);
  EXPECT_EQ(run.state().itemLog.line(1),
            script::logSeed(1) + " 2 WRONG// 1 RIGHT// 1 WRONG// 2 WRONG// 3 RIGHT//X WRONGY WRONGBEACHES RIGHT");
}

}  // namespace
}  // namespace manyfold
