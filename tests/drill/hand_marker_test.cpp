// The marker moved by hand: what each key does to it, that it never moves by itself, and that a whole item
// answered with it, by the arrows or by taps, leaves the same score file as the walking marker stopped on
// the same choices.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "drill/category_question.h"
#include "frontends/scripted/scripted_lesson.h"
#include "harness/lesson_script.h"

namespace manyfold {
namespace {

using script::Question;

constexpr int kTapColumnOf[] = {0, 5, 15, 25, 35};  // a column in the middle of each choice's columns

TEST(HandMarker, ChoicesByColumnAndTheStepToTheLeft) {
  const std::pair<int, int> columns[] = {{0, 0}, {1, 1}, {10, 1}, {11, 2}, {20, 2}, {21, 3}, {31, 4}, {40, 4}, {41, 0}};
  for (const auto& [column, choice] : columns) EXPECT_EQ(choiceAtColumn(column), choice) << "column " << column;
  const std::pair<int, int> left[] = {{1, 4}, {2, 1}, {3, 2}, {4, 3}};
  for (const auto& [from, to] : left) EXPECT_EQ(ChoiceSelector::on(from).previous(), ChoiceSelector::on(to));
  EXPECT_EQ(ChoiceSelector::on(3), (ChoiceSelector{21, 3}));
}

TEST(HandMarker, WhatEachKeyDoes) {
  struct Case {
    const char* name;
    HandMarker before;
    Key key;
    HandMarkerStep after;
  };
  const HandMarker onTwo{ChoiceSelector::on(2), false};
  const HandMarker tappedTwo{ChoiceSelector::on(2), true};
  const Case cases[] = {
      {"Right", onTwo, extendedKey(scan::kRight), {{ChoiceSelector::on(3), false}, false}},
      {"Right from the fourth",
       {ChoiceSelector::on(4), false},
       extendedKey(scan::kRight),
       {{ChoiceSelector::on(1)}, false}},
      {"Left", onTwo, extendedKey(scan::kLeft), {{ChoiceSelector::on(1), false}, false}},
      {"Left from the first", {}, extendedKey(scan::kLeft), {{ChoiceSelector::on(4), false}, false}},
      {"ENTER", onTwo, characterKey(kEnter), {onTwo, true}},
      {"Space", onTwo, characterKey(' '), {onTwo, true}},
      {"a letter", onTwo, characterKey('k'), {onTwo, false}},
      {"Up", onTwo, extendedKey(scan::kUp), {onTwo, false}},
      {"Insert from a keyboard", onTwo, extendedKey(scan::kInsert), {onTwo, false}},
      {"a tap on another choice", onTwo, tapOn(kTapColumnOf[4]), {{ChoiceSelector::on(4), true}, false}},
      {"a first tap on the marker's choice", onTwo, tapOn(kTapColumnOf[2]), {tappedTwo, false}},
      {"a second tap", tappedTwo, tapOn(11), {tappedTwo, true}},
      {"a tap after an arrow moved it", tappedTwo, extendedKey(scan::kRight), {{ChoiceSelector::on(3), false}, false}},
      {"a tap beside the screen's columns", tappedTwo, tapOn(41), {tappedTwo, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(handMarkerAfter(c.before, c.key), c.after) << c.name;
}

// How a student picks `choice` on a fresh marker, which stands on the first choice.
using HandPick = std::function<void(ScriptedDevice&, int choice)>;

void pickWithArrows(ScriptedDevice& device, int choice) {
  // Leftwards round the end for the fourth, rightwards for the others; Space for the first, ENTER otherwise.
  if (choice == 4) device.press(extendedKey(scan::kLeft));
  for (int step = 1; step < choice && choice != 4; ++step) device.press(extendedKey(scan::kRight));
  device.press(characterKey(choice == 1 ? ' ' : kEnter));
}

void pickWithTaps(ScriptedDevice& device, int choice) {
  device.press(tapOn(kTapColumnOf[choice])).press(tapOn(kTapColumnOf[choice] + 3));
}

// Item 1 with a wrong answer at each category question, then the stop at the score panel. The wrong choices
// are not the first one, so that a fresh try is told by its marker on the first choice.
struct ItemChoices {
  std::vector<int> spelling{3, 1};
  std::vector<int> sound{2, 3};
};

void playSentenceAndStop(ScriptedDevice& device) {
  script::typeSentenceAnswer(device, "BEACH");
  script::continueFromHint(device);
  script::typeSentenceAnswer(device, "BEACHES");
  script::closeSentence(device);
  device.when(showsAt(21, 1, "PRESS ANY KEY TO CONTINUE.")).teacherKey();
  device.when("YOUR CHOICE").type("1\r");
}

std::string walkingLessonFile(const ItemChoices& choices) {
  ScriptedLesson run;
  script::beginLesson(run.device);
  for (int choice : choices.spelling) script::chooseOnMarker(run.device, Question::Spelling, choice);
  for (int choice : choices.sound) script::chooseOnMarker(run.device, Question::Pronunciation, choice);
  playSentenceAndStop(run.device);
  EXPECT_EQ(run.run(), LessonEnd::ReturnToSystem);
  return run.folder.files.at("ABRENAX.KVX");
}

TEST(HandMarker, AWholeItemByHandLeavesTheFileOfTheWalkingMarkerWithTheSameChoices) {
  const ItemChoices choices;
  const std::string walking = walkingLessonFile(choices);
  const std::pair<const char*, HandPick> ways[] = {{"arrows", pickWithArrows}, {"taps", pickWithTaps}};
  for (const auto& [name, pick] : ways) {
    ScriptedLesson run;
    run.lesson.accommodations.marker = MarkerMode::ByHand;
    script::beginLesson(run.device);
    for (const auto& [question, picks] :
         {std::pair(Question::Spelling, choices.spelling), std::pair(Question::Pronunciation, choices.sound)}) {
      for (int choice : picks) {
        run.device.when(script::markerOn(question, 1));
        pick(run.device, choice);
      }
    }
    playSentenceAndStop(run.device);
    EXPECT_EQ(run.run(), LessonEnd::ReturnToSystem) << name;
    EXPECT_EQ(run.folder.files.at("ABRENAX.KVX"), walking) << name;
  }
}

TEST(HandMarker, ItStaysWhereItIsWhateverTheTimeAndMovesAtTheArrow) {
  ScriptedLesson run;
  run.lesson.accommodations.marker = MarkerMode::ByHand;
  run.device.setIdleLimit(50'000'000);
  script::beginLesson(run.device);
  std::vector<std::string> markerRows;
  run.device.onPresent([&](const VirtualScreen& screen) {
    if (screen.rowText(20).starts_with(script::kSpellingLegend)) markerRows.push_back(screen.rowText(19));
  });
  run.device.when(script::markerOn(Question::Spelling, 1)).after(10'000'000).press(extendedKey(scan::kRight));
  run.run();
  const std::string onFirst = " XXXXX" + std::string(34, ' ');
  const std::string onSecond = std::string(11, ' ') + "XXXXX" + std::string(24, ' ');
  ASSERT_FALSE(markerRows.empty());
  for (std::size_t frame = 0; frame + 1 < markerRows.size(); ++frame) {
    if (markerRows[frame] != std::string(40, ' ')) {
      EXPECT_EQ(markerRows[frame], onFirst) << "frame " << frame;
    }
  }
  EXPECT_EQ(markerRows.back(), onSecond);
  EXPECT_EQ(run.state().itemLog.line(1), script::logSeed(1)) << "nothing is answered until ENTER";
}

}  // namespace
}  // namespace manyfold
