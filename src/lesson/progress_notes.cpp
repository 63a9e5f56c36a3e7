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
  answers.wrongOnRecentItems.insert(answers.wrongOnRecentItems.begin(), 0);
  if (answers.wrongOnRecentItems.size() > kRecentItems) answers.wrongOnRecentItems.pop_back();
}

void noteAnswerable(Lesson& lesson) { lesson.state.answers.answerableAt = lesson.screen.now(); }

void noteAnswerGiven(Lesson& lesson) { lesson.state.answers.answeredAt = lesson.screen.now(); }

void noteAnswer(Lesson& lesson, Verdict verdict) {
  AnswerHistory& answers = lesson.state.answers;
  const bool right = verdict == Verdict::Right;
  ++answers.triesOnItem;
  answers.wrongInRow = right ? 0 : answers.wrongInRow + 1;
  if (answers.wrongOnRecentItems.empty()) answers.wrongOnRecentItems.push_back(0);
  if (!right) ++answers.wrongOnRecentItems.front();
  answers.recentAnswers.push_back({milliseconds(answers.answeredAt - answers.answerableAt), right});
  if (answers.recentAnswers.size() > kRecentAnswers) answers.recentAnswers.erase(answers.recentAnswers.begin());
  const StudentEntry* student = studentWithTheTurn(lesson.state);
  if (lesson.progress == nullptr || student == nullptr) return;
  lesson.progress->answered({student->loginName, student->classSection, lesson.state.currentItem, student->score,
                             answers.triesOnItem, answers.wrongInRow, answers.wrongOnRecentItems,
                             answers.recentAnswers});
}

}  // namespace manyfold
