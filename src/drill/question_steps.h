#pragma once
// What every question does for the student whose turn it is: the header rows, the score and the item's log
// line. A change of a score or a log line is a step of its own that begins with a polling point, so a stop
// finds each change made before it whole, and none made after it.
#include <string_view>

#include "lesson/lesson.h"

namespace manyfold {

StudentEntry& studentWhoseTurnItIs(LessonState& state);
const NounItem& currentNoun(const LessonState& state);

// Plus 1 for a right answer, minus 1 for a wrong one; then the answer is noted for the lesson's listener.
void scoreAnswer(Lesson& lesson, ItemQuestion question, const std::string& given, Verdict verdict);
// Adds `text` at the end of the current item's log line.
void appendToLog(Lesson& lesson, std::string_view text);

// The current item's recorded word or sentence, played beside the screen as it stands.
void speakCurrentItem(Lesson& lesson, ClipKind kind);

// The header rows of a question's screen.
void showLoginName(Lesson& lesson, int row, int column);
void showScore(Lesson& lesson);       // "SCORE: " and the score, at row 1, column 15
void showWordNumber(Lesson& lesson);  // "WORD # " and the item's number, at row 3, column 10

}  // namespace manyfold
