// The lesson's progress notes: who has the turn, where they are, their score and how their answers go,
// passed to the listener a front end gave the lesson, if it gave one. The history is kept whether or not
// anyone listens, so a lesson runs the same either way.
#include <algorithm>

#include "lesson/lesson.h"

namespace manyfold {

namespace {

// How much of the past a note carries: enough for a teacher's rules over a few items and answers.
constexpr std::size_t kRecentItems = 5;
constexpr std::size_t kRecentAnswers = 8;

const StudentEntry* studentWithTheTurn(const LessonState& state) {
  const int turn = state.turnIndex;
  if (turn < 1 || turn > state.roster.studentCount) return nullptr;
  return &state.roster.entry(turn);
}

// A wrong answer is new, or given again at the same question: as the class report counts them.
void countWrongTry(AnswerHistory& answers, ItemQuestion question, const std::string& given) {
  ItemTries& item = answers.recentItems.front();
  const auto index = static_cast<std::size_t>(question);
  std::vector<std::string>& wrong = answers.wrongGiven.at(index);
  ++item.all;
  if (std::find(wrong.begin(), wrong.end(), given) == wrong.end()) {
    wrong.push_back(given);
    ++item.fresh;
    return;
  }
  item.repeated = std::max(item.repeated, ++answers.repeatedAt.at(index));
}

long long milliseconds(Ticks ticks) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::max<Ticks>(ticks, 0) * kTickDuration).count();
}

}  // namespace

void noteLessonStarted(Lesson& lesson) {
  if (lesson.progress != nullptr) lesson.progress->lessonStarted();
}

void noteItemEnded(Lesson& lesson, int item) {
  const StudentEntry* student = studentWithTheTurn(lesson.state);
  if (lesson.progress == nullptr || student == nullptr) return;
  lesson.progress->itemEnded(student->loginName, student->classSection, item, student->score);
}

void noteLessonStopped(Lesson& lesson) {
  if (lesson.progress != nullptr) lesson.progress->lessonStopped();
}

void noteItemBegun(Lesson& lesson) {
  AnswerHistory& answers = lesson.state.answers;
  answers.triesOnItem = 0;
  answers.recentItems.insert(answers.recentItems.begin(), ItemTries{lesson.state.currentItem, 0, 0, 0});
  if (answers.recentItems.size() > kRecentItems) answers.recentItems.pop_back();
  answers.wrongGiven = {};
  answers.repeatedAt = {};
}

void noteAnswerable(Lesson& lesson) { lesson.state.answers.answerableAt = lesson.screen.now(); }

void noteAnswerGiven(Lesson& lesson) { lesson.state.answers.answeredAt = lesson.screen.now(); }

void noteAnswer(Lesson& lesson, ItemQuestion question, const std::string& given, Verdict verdict) {
  AnswerHistory& answers = lesson.state.answers;
  const bool right = verdict == Verdict::Right;
  ++answers.triesOnItem;
  answers.wrongInRow = right ? 0 : answers.wrongInRow + 1;
  if (answers.recentItems.empty()) answers.recentItems.push_back({lesson.state.currentItem, 0, 0, 0});
  if (!right) countWrongTry(answers, question, given);
  answers.recentAnswers.push_back({milliseconds(answers.answeredAt - answers.answerableAt), right});
  if (answers.recentAnswers.size() > kRecentAnswers) answers.recentAnswers.erase(answers.recentAnswers.begin());
  const StudentEntry* student = studentWithTheTurn(lesson.state);
  if (lesson.progress == nullptr || student == nullptr) return;
  lesson.progress->answered({student->loginName, student->classSection, lesson.state.currentItem, student->score,
                             answers.triesOnItem, answers.wrongInRow, answers.recentItems, answers.recentAnswers});
}

}  // namespace manyfold
