// The lesson's progress notes: its start-up, the first item's beginning (item 0), every answer with the
// history a teacher's view judges by, the end of every item with the student whose turn it was and the
// score, and the stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/scripted/scripted_lesson.h"
#include "harness/lesson_script.h"
#include "lesson/lesson.h"

namespace {

namespace script = manyfold::script;
using script::Question;

// "[2:1+0,1:3+1]": each recent item's new wrong tries and those given again.
std::string listed(const std::vector<manyfold::ItemTries>& items) {
  std::string text;
  for (const manyfold::ItemTries& item : items) {
    text += (text.empty() ? "" : ",") + std::to_string(item.item) + ":" + std::to_string(item.fresh) + "+" +
            std::to_string(item.repeated);
  }
  return "[" + text + "]";
}

class RecordedProgress : public manyfold::LessonProgress {
 public:
  std::vector<std::string> notes;
  std::vector<manyfold::AnswerNote> answers;

  void lessonStarted() override { notes.emplace_back("started"); }
  void itemEnded(const std::string& loginName, const std::string& classSection, int item, long long score) override {
    notes.push_back(loginName + " " + classSection + " item " + std::to_string(item) + " score " +
                    std::to_string(score));
  }
  void answered(const manyfold::AnswerNote& note) override {
    answers.push_back(note);
    notes.push_back("answer on " + std::to_string(note.item) + " score " + std::to_string(note.score) + " tries " +
                    std::to_string(note.triesOnItem) + " in a row " + std::to_string(note.wrongInRow) + " wrong " +
                    listed(note.recentItems));
  }
  void lessonStopped() override { notes.emplace_back("stopped"); }
};

// Another choice than the right one, the `nth` (1 or 2) of the three wrong ones.
int wrongChoice(int right, int nth) {
  int choice = 0;
  for (int counted = 0; counted < nth;) {
    ++choice;
    if (choice != right) ++counted;
  }
  return choice;
}

TEST(ProgressNotesTest, EachAnswerItemsEndAndTheStopAreNoted) {
  manyfold::ScriptedLesson run;
  RecordedProgress progress;
  run.lesson.progress = &progress;
  script::beginLesson(run.device);
  script::answerItemsRight(run.device, 1, 2);
  run.device.when(script::markerOn(Question::Spelling, 1)).teacherKey();
  run.run();
  const std::vector<std::string> expected = {"started",
                                             "BRENAX.0 OPA item 0 score 0",
                                             "answer on 1 score 1 tries 1 in a row 0 wrong [1:0+0]",
                                             "answer on 1 score 2 tries 2 in a row 0 wrong [1:0+0]",
                                             "answer on 1 score 3 tries 3 in a row 0 wrong [1:0+0]",
                                             "BRENAX.0 OPA item 1 score 3",
                                             "answer on 2 score 4 tries 1 in a row 0 wrong [2:0+0,1:0+0]",
                                             "answer on 2 score 5 tries 2 in a row 0 wrong [2:0+0,1:0+0]",
                                             "answer on 2 score 6 tries 3 in a row 0 wrong [2:0+0,1:0+0]",
                                             "BRENAX.0 OPA item 2 score 6",
                                             "stopped"};
  EXPECT_EQ(progress.notes, expected);
  EXPECT_EQ(progress.answers.back().loginName, "BRENAX.0");
  EXPECT_EQ(progress.answers.back().classSection, "OPA");
}

// Wrong tries count on the item, as new ones or as one given again at the same question, and in a row
// across questions; the time of each answer runs from the moment its question could be answered (the marker
// walks a second per column at the medium speed).
TEST(ProgressNotesTest, WrongTriesAndTheTimeOfEachAnswerAreNoted) {
  manyfold::ScriptedLesson run;
  RecordedProgress progress;
  run.lesson.progress = &progress;
  const manyfold::NounItem first = script::lessonItem(1);
  const manyfold::NounItem second = script::lessonItem(2);
  script::beginLesson(run.device);
  script::chooseOnMarker(run.device, Question::Spelling, wrongChoice(first.spellingCode, 1));
  script::chooseOnMarker(run.device, Question::Spelling, wrongChoice(first.spellingCode, 2));
  script::chooseOnMarker(run.device, Question::Spelling, first.spellingCode);
  script::chooseOnMarker(run.device, Question::Pronunciation, first.soundCode);
  script::typeSentenceAnswer(run.device, "NOT IT");
  script::continueFromHint(run.device);
  script::typeSentenceAnswer(run.device, "NOT IT");
  script::continueFromHint(run.device);
  script::typeSentenceAnswer(run.device, first.answer);
  script::closeSentence(run.device);
  script::continueFromScores(run.device);
  script::chooseOnMarker(run.device, Question::Spelling, second.spellingCode);
  run.device.when(script::markerOn(Question::Pronunciation, 1)).teacherKey();
  run.run();

  struct Expected {
    long long score;
    int tries;
    int wrongInRow;
    std::vector<manyfold::ItemTries> recentItems;
    manyfold::RecentAnswer last;
  };
  const auto marker = [](int choice, bool right) { return manyfold::RecentAnswer{(choice - 1) * 1000LL, right}; };
  // The spelling screen sets a score below 0 back to 0 before each try.
  const std::vector<Expected> expected = {
      {-1, 1, 1, {{1, 1, 0, 1}}, marker(wrongChoice(first.spellingCode, 1), false)},
      {-1, 2, 2, {{1, 2, 0, 2}}, marker(wrongChoice(first.spellingCode, 2), false)},
      {1, 3, 0, {{1, 2, 0, 2}}, marker(first.spellingCode, true)},
      {2, 4, 0, {{1, 2, 0, 2}}, marker(first.soundCode, true)},
      {1, 5, 1, {{1, 3, 0, 3}}, {0, false}},
      {0, 6, 2, {{1, 3, 1, 4}}, {0, false}},
      {1, 7, 0, {{1, 3, 1, 4}}, {0, true}},
      {2, 1, 0, {{2, 0, 0, 0}, {1, 3, 1, 4}}, marker(second.spellingCode, true)},
  };
  ASSERT_EQ(progress.answers.size(), expected.size());
  for (std::size_t index = 0; index < expected.size(); ++index) {
    SCOPED_TRACE("answer " + std::to_string(index + 1));
    const manyfold::AnswerNote& note = progress.answers[index];
    EXPECT_EQ(note.item, index < 7 ? 1 : 2);
    EXPECT_EQ(note.score, expected[index].score);
    EXPECT_EQ(note.triesOnItem, expected[index].tries);
    EXPECT_EQ(note.wrongInRow, expected[index].wrongInRow);
    EXPECT_EQ(note.recentItems, expected[index].recentItems);
    EXPECT_EQ(note.recentAnswers.size(), index + 1);
    EXPECT_EQ(note.recentAnswers.back(), expected[index].last);
  }
}

// A line ended by the teacher key is neither judged nor noted; the recent past is kept to its few entries.
TEST(ProgressNotesTest, AStoppedLineIsNotAnAnswerAndTheHistoryStaysShort) {
  manyfold::ScriptedLesson run;
  RecordedProgress progress;
  run.lesson.progress = &progress;
  script::beginLesson(run.device);
  script::answerItemsRight(run.device, 1, 5);
  const manyfold::NounItem sixth = script::lessonItem(6);
  script::chooseOnMarker(run.device, Question::Spelling, sixth.spellingCode);
  script::chooseOnMarker(run.device, Question::Pronunciation, sixth.soundCode);
  run.device.when(script::sentencePrompt()).teacherKey().type("NOT IT\r");
  run.run();
  ASSERT_EQ(progress.answers.size(), 5U * 3 + 2);
  EXPECT_EQ(progress.answers.back().item, 6);
  EXPECT_EQ(progress.answers.back().recentAnswers.size(), 8U);
  EXPECT_EQ(progress.answers.back().recentItems.size(), 5U);
  EXPECT_EQ(progress.notes.back(), "stopped");
}

}  // namespace
