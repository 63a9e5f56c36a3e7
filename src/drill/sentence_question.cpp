// The sentence question, one try after another until the typed word is the answer exactly, and its hint.
#include "drill/sentence_question.h"

#include <optional>
#include <utility>

#include "drill/category_question.h"
#include "drill/question_steps.h"
#include "scorefile/score_grammar.h"

namespace manyfold {

namespace {

constexpr int kSentenceWrongFlashes = 5;

void showSentenceScreen(Lesson& lesson) {
  ScreenServices& screen = lesson.screen;
  const NounItem& item = currentNoun(lesson.state);
  screen.clearScreen();
  showLoginName(lesson, 1, 1);
  showScore(lesson);
  showWordNumber(lesson);
  screen.printAt(5, 15, item.singular);
  screen.printAt(10, 1, item.sentence);
  screen.printAt(20, 1, "WRITE THE CORRECT FORM OF THIS WORD ");
  screen.printText("  AND COMPLETE THE SENTENCE.");
}

// The try's screen, then the typed line as the line input returns it, in the log before its verdict.
std::string showSentenceAndRead(Lesson& lesson) {
  lesson.screen.pause(5000);
  showSentenceScreen(lesson);
  noteAnswerable(lesson);
  std::string typed = lesson.screen.inputLine("");
  noteAnswerGiven(lesson);
  // A teacher key pressed while the line was typed is served by the append's polling point: the lesson
  // stops with the line neither logged nor judged.
  appendToLog(lesson, typed + kTypedEnd);
  return typed;
}

// The line of a resumed lesson, already in the log, shown where it was typed.
std::string showTypedLine(Lesson& lesson, std::string typed) {
  showSentenceScreen(lesson);
  lesson.screen.printText("? " + typed);
  return typed;
}

// The bell, the point and "WRONG" come before the flashes and the hint.
void takeWrongPath(Lesson& lesson, const std::string& typed) {
  lesson.screen.beep();
  scoreAnswer(lesson, ItemQuestion::Sentence, typed, Verdict::Wrong);
  appendToLog(lesson, kWrongTypedMark);
  flashWrong(lesson, kSentenceWrongFlashes);
  showHint(lesson);
}

// The word, "CORRECT", the point and "RIGHT" come before the completed sentence and the long pause; the
// sentence is spoken as it is shown.
void takeRightPath(Lesson& lesson) {
  ScreenServices& screen = lesson.screen;
  const NounItem& item = currentNoun(lesson.state);
  screen.printAt(12, 10, item.answer);
  screen.printAt(15, 10, "CORRECT");
  scoreAnswer(lesson, ItemQuestion::Sentence, item.answer, Verdict::Right);
  appendToLog(lesson, kRightTypedMark);
  showLoginName(lesson, 5, 1);
  showScore(lesson);
  const std::string completed = completeSentence(item.sentence, item.answer);
  // Sixty blanks from column 10 wrap onto row 11, clearing what a long sentence could put there.
  screen.printAt(10, 10, std::string(60, ' '));
  screen.printAt(10, 1, completed);
  if (speaksAfterRightAnswer(lesson.speech)) speakCurrentItem(lesson, ClipKind::Sentence);
  screen.pause(1000);
  screen.pause(10000);
  screen.pause(25000);
  // Fifty-one blanks a row: each write wraps onto the first eleven columns of the next row.
  for (int row = 17; row <= 21; ++row) {
    screen.printAt(row, 1, std::string(51, ' '), Newline::No);
  }
  screen.printAt(20, 1, "PRESS <ENTER> PLEASE.");
  screen.inputLine("");
}

}  // namespace

void askSentence(Lesson& lesson, const ResumePoint* resumed) {
  std::optional<std::string> unjudgedLine = resumed != nullptr ? resumed->unjudgedLine : std::nullopt;
  if (resumed != nullptr && resumed->hintFirst) showHint(lesson);
  while (true) {
    const std::string typed =
        unjudgedLine ? showTypedLine(lesson, *std::exchange(unjudgedLine, std::nullopt)) : showSentenceAndRead(lesson);
    if (typed == currentNoun(lesson.state).answer) {
      takeRightPath(lesson);
      return;
    }
    takeWrongPath(lesson, typed);
  }
}

void showHint(Lesson& lesson) {
  ScreenServices& screen = lesson.screen;
  screen.clearScreen();
  screen.printAt(10, 1, "THE CORRECT ANSWER HAS THESE LETTERS:");
  screen.printText("");
  screen.printText("");
  screen.printText(std::string(9, ' '), Newline::No);
  screen.printText(hintLetters(currentNoun(lesson.state).answer));
  screen.printText("");
  screen.printText("");
  screen.inputNumber("PRESS RETURN/ENTER TO CONTINUE");  // any entry goes on; what was typed is dropped
  screen.clearScreen();
}

std::string completeSentence(std::string_view sentence, std::string_view answer) {
  const auto runStart = sentence.find('-');
  if (runStart == std::string_view::npos) return std::string(sentence);
  std::string completed{sentence.substr(0, runStart)};
  completed += answer;
  completed += ' ';
  const auto runEnd = sentence.find_first_not_of('-', runStart);
  if (runEnd != std::string_view::npos) completed += sentence.substr(runEnd);
  return completed;
}

std::string hintLetters(std::string_view answer) {
  if (answer.empty()) return {};
  std::string letters{answer.front()};
  letters += answer.back();
  letters += answer.substr(1);
  letters.resize(answer.size());
  return letters;
}

}  // namespace manyfold
