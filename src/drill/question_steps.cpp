// The steps the three questions share: reading the student whose turn it is, changing the score, appending
// to the log line, speaking the item's words, and writing the header rows.
#include "drill/question_steps.h"

namespace manyfold {

StudentEntry& studentWhoseTurnItIs(LessonState& state) { return state.roster.entry(state.turnIndex); }

const NounItem& currentNoun(const LessonState& state) { return state.bank.slot(state.currentItem); }

void scoreAnswer(Lesson& lesson, ItemQuestion question, const std::string& given, Verdict verdict) {
  lesson.screen.pollingPoint();
  studentWhoseTurnItIs(lesson.state).score += verdict == Verdict::Right ? 1 : -1;
  noteAnswer(lesson, question, given, verdict);
}

void appendToLog(Lesson& lesson, std::string_view text) {
  lesson.screen.pollingPoint();
  lesson.state.itemLog.append(lesson.state.currentItem, text);
}

void speakCurrentItem(Lesson& lesson, ClipKind kind) { lesson.screen.speak({lesson.state.currentItem, kind}); }

void showLoginName(Lesson& lesson, int row, int column) {
  lesson.screen.printAt(row, column, studentWhoseTurnItIs(lesson.state).loginName);
}

void showScore(Lesson& lesson) {
  lesson.screen.printAt(1, 15, "SCORE: ", Newline::No);
  lesson.screen.printNumber(studentWhoseTurnItIs(lesson.state).score);
}

void showWordNumber(Lesson& lesson) {
  lesson.screen.printAt(3, 10, "WORD # ", Newline::No);
  lesson.screen.printNumber(lesson.state.currentItem);
}

}  // namespace manyfold
