// Whole lessons on the scripted front end: all 80 items to the end marker, and stops by the teacher key at
// chosen steps, each leaving the records exactly as far as the lesson had come.
#include <gtest/gtest.h>

#include <functional>

#include "frontends/scripted/scripted_lesson.h"
#include "harness/lesson_script.h"

namespace manyfold {
namespace {

using script::Question;

// Slot 12 as the log's second example has it: spelling 1 (wrong) then 2, pronunciation 3, ORANGE (wrong)
// then ORANGES; every other item right at the first try.
void answerSlotTwelveWithTwoMistakes(ScriptedDevice& device) {
  script::chooseOnMarker(device, Question::Spelling, 1);
  script::chooseOnMarker(device, Question::Spelling, 2);
  script::chooseOnMarker(device, Question::Pronunciation, 3);
  script::typeSentenceAnswer(device, "ORANGE");
  script::continueFromHint(device);
  script::typeSentenceAnswer(device, "ORANGES");
  script::closeSentence(device);
  script::continueFromScores(device);
}

TEST(WholeLesson, EightyItemsRunToTheEndMarkerAndLeaveTheirLogLines) {
  ScriptedLesson run;
  script::beginLesson(run.device);
  script::answerItemsRight(run.device, 1, 11);
  answerSlotTwelveWithTwoMistakes(run.device);
  script::answerItemsRight(run.device, 13, 80);
  run.run();

  EXPECT_TRUE(run.device.scriptDone());
  EXPECT_EQ(run.state().currentItem, 81);
  EXPECT_EQ(run.screen.teacherKeyState(), TeacherKeyState::Blocked) << "the stop stage was entered";
  const ItemLog& log = run.state().itemLog;
  EXPECT_EQ(log.line(1), " 1. BEACH TURKEY HAS MANY ------.  1 RIGHT// 3 RIGHT//BEACHES RIGHT");
  EXPECT_EQ(log.line(12), " 12. ORANGE I DO NOT LIKE ------.  1 WRONG// 2 RIGHT// 3 RIGHT//ORANGE WRONGORANGES RIGHT");
  for (int slot = 1; slot <= 80; ++slot) {
    if (slot == 12) continue;
    EXPECT_EQ(log.line(slot), script::rightAtFirstTryLogLine(slot)) << "slot " << slot;
  }
  EXPECT_EQ(log.line(10).substr(0, 5), " 10. ");
  for (int slot = 81; slot <= kBankSlots; ++slot) EXPECT_EQ(log.line(slot), "") << "slot " << slot;
  EXPECT_EQ(run.state().roster.entry(1).score, 3 * 80 - 2);
  EXPECT_EQ(run.state().turnIndex, 1);
  EXPECT_EQ(run.device.bellCount(), 2);
}

// A stop keeps every score change and log append made before it and makes none after it; the lesson goes
// to the stop stage with `currentItem` naming the interrupted item.
TEST(WholeLesson, TheTeacherKeyStopsTheLessonWithTheRecordsAsFarAsTheyHadCome) {
  const std::string seed = script::logSeed(1);
  struct Case {
    const char* step;
    std::function<void(ScriptedDevice&)> steps;
    int currentItem;
    std::string logLine;  // of the current item
    long long score;
    int bells;
  };
  const Case cases[] = {
      {"during a dwell of the spelling marker",
       [](ScriptedDevice& device) { device.when(script::markerOn(Question::Spelling, 2)).after(10).teacherKey(); }, 1,
       seed, 0, 0},
      {"after a wrong marker stop, during the flashes",
       [](ScriptedDevice& device) {
         script::chooseOnMarker(device, Question::Spelling, 2);
         device.when(showsAt(15, 10, "WRONG")).teacherKey();
       },
       1, seed + " 2 ", 0, 0},
      {"after a right marker stop, while the word climbs",
       [](ScriptedDevice& device) {
         script::chooseOnMarker(device, Question::Spelling, 1);
         device.when(showsAt(16, 5, "ES")).teacherKey();
       },
       1, seed + " 1 ", 0, 0},
      {"while the pronunciation answer's word climbs",
       [](ScriptedDevice& device) {
         script::chooseOnMarker(device, Question::Spelling, 1);
         script::chooseOnMarker(device, Question::Pronunciation, 3);
         device.when(showsAt(13, 20, "EZ")).teacherKey();
       },
       1, seed + " 1 RIGHT// 3 ", 1, 0},
      {"on the pronunciation question's \"CORRECT\"",
       [](ScriptedDevice& device) {
         script::chooseOnMarker(device, Question::Spelling, 1);
         script::chooseOnMarker(device, Question::Pronunciation, 3);
         device.when(showsAt(5, 10, "CORRECT")).teacherKey();
       },
       1, seed + " 1 RIGHT// 3 RIGHT//", 2, 0},
      {"while a sentence answer is typed",
       [](ScriptedDevice& device) {
         script::chooseOnMarker(device, Question::Spelling, 1);
         script::chooseOnMarker(device, Question::Pronunciation, 3);
         device.when(script::sentencePrompt()).type("BEACH");
         device.teacherKey().type("ES\r");
       },
       1, seed + " 1 RIGHT// 3 RIGHT//", 2, 0},
      {"during the flashes of a wrong sentence answer",
       [](ScriptedDevice& device) {
         script::chooseOnMarker(device, Question::Spelling, 1);
         script::chooseOnMarker(device, Question::Pronunciation, 3);
         script::typeSentenceAnswer(device, "BEACH");
         device.when(showsAt(15, 10, "WRONG")).teacherKey();
       },
       1, seed + " 1 RIGHT// 3 RIGHT//BEACH WRONG", 1, 1},
      {"while the hint's line is typed",
       [](ScriptedDevice& device) {
         script::chooseOnMarker(device, Question::Spelling, 1);
         script::chooseOnMarker(device, Question::Pronunciation, 3);
         script::typeSentenceAnswer(device, "BEACH");
         device.when("PRESS RETURN/ENTER TO CONTINUE").teacherKey().type("\r");
       },
       1, seed + " 1 RIGHT// 3 RIGHT//BEACH WRONG", 1, 1},
      {"during the pause after the completed sentence",
       [](ScriptedDevice& device) {
         script::chooseOnMarker(device, Question::Spelling, 1);
         script::chooseOnMarker(device, Question::Pronunciation, 3);
         script::typeSentenceAnswer(device, "BEACHES");
         device.when(showsAt(10, 1, "TURKEY HAS MANY BEACHES .")).after(20000).teacherKey();
       },
       1, seed + " 1 RIGHT// 3 RIGHT//BEACHES RIGHT", 3, 0},
      {"at the score panel",
       [](ScriptedDevice& device) {
         script::chooseOnMarker(device, Question::Spelling, 1);
         script::chooseOnMarker(device, Question::Pronunciation, 3);
         script::typeSentenceAnswer(device, "BEACHES");
         script::closeSentence(device);
         device.when(showsAt(21, 1, "PRESS ANY KEY TO CONTINUE.")).teacherKey();
       },
       1, seed + " 1 RIGHT// 3 RIGHT//BEACHES RIGHT", 3, 0},
      {"during the next item's spelling pause",
       [](ScriptedDevice& device) {
         script::answerItemRight(device, 1);
         device.when(showsAt(10, 15, "GRASS")).teacherKey();
       },
       2, script::logSeed(2), 3, 0},
  };
  for (const Case& c : cases) {
    ScriptedLesson run;
    script::beginLesson(run.device);
    c.steps(run.device);
    run.run();
    EXPECT_TRUE(run.device.scriptDone()) << c.step;
    EXPECT_EQ(run.screen.teacherKeyState(), TeacherKeyState::Blocked) << c.step;
    EXPECT_EQ(run.state().currentItem, c.currentItem) << c.step;
    EXPECT_EQ(run.state().itemLog.line(c.currentItem), c.logLine) << c.step;
    EXPECT_EQ(run.state().itemLog.line(c.currentItem + 1), "") << c.step;
    EXPECT_EQ(run.state().roster.entry(1).score, c.score) << c.step;
    EXPECT_EQ(run.device.bellCount(), c.bells) << c.step;
  }
}

}  // namespace
}  // namespace manyfold
