// The spelling and the pronunciation question are one question: `askCategory` carries its steps, and a
// CategoryQuestion holds every point in which the two differ.
#include "drill/category_question.h"

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "drill/item_loop.h"
#include "drill/question_steps.h"
#include "lesson/flash.h"
#include "scorefile/score_grammar.h"
#include "screen/number_text.h"

namespace manyfold {

namespace {

enum class HeaderPiece { WordNumber, LoginName, Score, Word };
enum class ScoreCheck { NegativeBackToZero, None };
enum class BoxPlace { BeforeInstructions, AfterInstructions };
enum class KeyboardFlush { BeforeMarker, None };
enum class AfterRight { ReturnAtOnce, ShowCorrect };
enum class SpokenAfterRight { Nothing, ShownWord };

struct CategoryQuestion {
  ItemQuestion question;
  std::string NounItem::*shownWord;
  ClipKind shownWordClip;
  int NounItem::*itemClass;
  ScoreCheck scoreCheck;
  std::array<HeaderPiece, 4> headerOrder;
  Ticks pauseBeforeLegend;
  std::string_view legend;
  BoxPlace boxPlace;
  std::string_view boxMove;  // from the screen's centre to the box's upper right corner
  std::string_view firstInstruction;
  std::string_view secondInstruction;
  std::optional<CellPosition> secondInstructionAt;  // none: straight after the first line's newline
  KeyboardFlush keyboardFlush;
  std::array<std::string_view, 4> classWords;
  Ticks pauseAfterWrong;
  AfterRight afterRight;
  SpokenAfterRight spokenAfterRight;  // the plural, once its sound is answered right: it gives nothing away then
};

const CategoryQuestion kSpellingQuestion{
    .question = ItemQuestion::Spelling,
    .shownWord = &NounItem::singular,
    .shownWordClip = ClipKind::Singular,
    .itemClass = &NounItem::spellingCode,
    .scoreCheck = ScoreCheck::NegativeBackToZero,
    .headerOrder = {HeaderPiece::WordNumber, HeaderPiece::LoginName, HeaderPiece::Score, HeaderPiece::Word},
    .pauseBeforeLegend = 1000,
    .legend = "  ES        S          IES       OTHER",
    .boxPlace = BoxPlace::BeforeInstructions,
    .boxMove = "BU35 BR70",
    .firstInstruction = "PRESS ANY KEY TO CHOOSE THE RIGHT PLURAL",
    .secondInstruction = "SPELLING/WRITING",
    .secondInstructionAt = CellPosition{6, 11},
    .keyboardFlush = KeyboardFlush::BeforeMarker,
    .classWords = kSpellingClassWords,
    .pauseAfterWrong = 1000,
    .afterRight = AfterRight::ReturnAtOnce,
    .spokenAfterRight = SpokenAfterRight::Nothing,
};

const CategoryQuestion kPronunciationQuestion{
    .question = ItemQuestion::Pronunciation,
    .shownWord = &NounItem::plural,
    .shownWordClip = ClipKind::Plural,
    .itemClass = &NounItem::soundCode,
    .scoreCheck = ScoreCheck::None,
    .headerOrder = {HeaderPiece::LoginName, HeaderPiece::Score, HeaderPiece::Word, HeaderPiece::WordNumber},
    .pauseBeforeLegend = 0,
    .legend = "   S         Z          EZ       OTHER",
    .boxPlace = BoxPlace::AfterInstructions,
    .boxMove = "BR60 BU35",
    .firstInstruction = "PRESS ANY KEY TO CHOOSE THE CORRECT  ",
    .secondInstruction = "        PRONUNCIATION",
    .secondInstructionAt = std::nullopt,
    .keyboardFlush = KeyboardFlush::None,
    .classWords = kSoundClassWords,
    .pauseAfterWrong = 0,
    .afterRight = AfterRight::ShowCorrect,
    .spokenAfterRight = SpokenAfterRight::ShownWord,
};

constexpr int kMarkerRow = 19;
// Erases the climbing class word: eight blanks, wide enough for "OTHER".
constexpr std::string_view kBlankWord = "        ";
constexpr int kWrongRow = 15;
constexpr int kWrongColumn = 10;
constexpr int kCategoryWrongFlashes = 3;

// The spelling screen never shows a negative score: it is set back to 0, in the record, before the header.
void setNegativeScoreBackToZero(Lesson& lesson) {
  lesson.screen.pollingPoint();
  StudentEntry& student = studentWhoseTurnItIs(lesson.state);
  if (student.score < 0) student.score = 0;
}

void showHeaderPiece(Lesson& lesson, const CategoryQuestion& question, HeaderPiece piece) {
  switch (piece) {
    case HeaderPiece::WordNumber: showWordNumber(lesson); break;
    case HeaderPiece::LoginName: showLoginName(lesson, 1, 1); break;
    case HeaderPiece::Score: showScore(lesson); break;
    case HeaderPiece::Word: lesson.screen.printAt(10, 15, currentNoun(lesson.state).*question.shownWord); break;
  }
}

// A rectangle 130 by 20 pixels round the item's word, drawn leftwards from its upper right corner.
void drawWordBox(ScreenServices& screen, const CategoryQuestion& question) {
  screen.drawPath("C1");
  screen.drawPath(question.boxMove);
  screen.drawPath("L130 D20 R130 U20");
}

void showInstructions(ScreenServices& screen, const CategoryQuestion& question) {
  screen.printAt(5, 1, question.firstInstruction);
  if (const auto at = question.secondInstructionAt) screen.locate(at->row, at->column);
  screen.printText(question.secondInstruction);
}

void showQuestionScreen(Lesson& lesson, const CategoryQuestion& question) {
  ScreenServices& screen = lesson.screen;
  screen.clearScreen();
  if (question.scoreCheck == ScoreCheck::NegativeBackToZero) setNegativeScoreBackToZero(lesson);
  for (HeaderPiece piece : question.headerOrder) showHeaderPiece(lesson, question, piece);
  if (question.pauseBeforeLegend > 0) screen.pause(question.pauseBeforeLegend);
  screen.printAt(20, 1, question.legend);
  if (question.boxPlace == BoxPlace::BeforeInstructions) drawWordBox(screen, question);
  showInstructions(screen, question);
  if (question.boxPlace == BoxPlace::AfterInstructions) drawWordBox(screen, question);
}

// Walks until a key comes; the key only stops the marker, whatever it is, and is dropped.
ChoiceSelector runWalkingMarker(Lesson& lesson) {
  ScreenServices& screen = lesson.screen;
  ChoiceSelector selector;
  while (true) {
    screen.printAt(kMarkerRow, selector.markerColumn(), "XXXXX");
    if (screen.dwell(lesson.state.dwellCount)) return selector;
    screen.printAt(kMarkerRow, selector.markerColumn(), "     ");
    selector = selector.next();
  }
}

// Stands on the first choice and moves only when the student moves it, for as long as it takes.
ChoiceSelector runHandMarker(Lesson& lesson) {
  ScreenServices& screen = lesson.screen;
  HandMarker marker;
  screen.printAt(kMarkerRow, marker.selector.markerColumn(), "XXXXX");
  while (true) {
    const HandMarkerStep step = handMarkerAfter(marker, screen.waitForKey());
    if (step.chosen) return step.marker.selector;
    if (step.marker.selector != marker.selector) {
      screen.printAt(kMarkerRow, marker.selector.markerColumn(), "     ");
      screen.printAt(kMarkerRow, step.marker.selector.markerColumn(), "XXXXX");
    }
    marker = step.marker;
  }
}

ChoiceSelector runChoiceSelector(Lesson& lesson) {
  return lesson.accommodations.marker == MarkerMode::ByHand ? runHandMarker(lesson) : runWalkingMarker(lesson);
}

// The animation comes before the point and the log, so a stop during it leaves the answer unscored. The
// word is spoken as the verdict comes, with the climbing class word.
void takeRightPath(Lesson& lesson, const CategoryQuestion& question, const ChoiceSelector& stopped) {
  if (question.spokenAfterRight == SpokenAfterRight::ShownWord && speaksAfterRightAnswer(lesson.speech)) {
    speakCurrentItem(lesson, question.shownWordClip);
  }
  riseCategoryWord(lesson, question.classWords.at(static_cast<std::size_t>(stopped.choice - 1)), stopped.markerOffset);
  scoreAnswer(lesson, question.question, std::to_string(stopped.choice), Verdict::Right);
  appendToLog(lesson, kRightChoiceMark);
  if (question.afterRight == AfterRight::ShowCorrect) {
    lesson.screen.clearScreen();
    lesson.screen.printAt(5, 10, "CORRECT");
  }
}

// The flashes and the bell come before the point is taken off and the verdict logged.
void takeWrongPath(Lesson& lesson, const CategoryQuestion& question, const ChoiceSelector& stopped) {
  flashWrong(lesson, kCategoryWrongFlashes);
  lesson.screen.beep();
  scoreAnswer(lesson, question.question, std::to_string(stopped.choice), Verdict::Wrong);
  appendToLog(lesson, kWrongChoiceMark);
  if (question.pauseAfterWrong > 0) lesson.screen.pause(question.pauseAfterWrong);
  advanceTurn(lesson);
}

// The try's answer: the marker stopped by the student, or the choice of a resumed lesson shown where its marker
// stood, already in the log.
ChoiceSelector takeAnswer(Lesson& lesson, const CategoryQuestion& question, std::optional<int>& unjudgedChoice) {
  if (unjudgedChoice) {
    const ChoiceSelector stopped = ChoiceSelector::on(*std::exchange(unjudgedChoice, std::nullopt));
    lesson.screen.printAt(kMarkerRow, stopped.markerColumn(), "XXXXX");
    return stopped;
  }
  if (question.keyboardFlush == KeyboardFlush::BeforeMarker) flushKeyboard(lesson.screen);
  noteAnswerable(lesson);
  const ChoiceSelector stopped = runChoiceSelector(lesson);
  noteAnswerGiven(lesson);
  appendToLog(lesson, numberText(stopped.choice) + " ");
  return stopped;
}

// Tries until one is right; only the score, the log line and the turn carry over from one try to the next.
void askCategory(Lesson& lesson, const CategoryQuestion& question, std::optional<int> unjudgedChoice) {
  while (true) {
    showQuestionScreen(lesson, question);
    if (speaksAsScreenAppears(lesson.speech)) speakCurrentItem(lesson, question.shownWordClip);
    const ChoiceSelector stopped = takeAnswer(lesson, question, unjudgedChoice);
    if (currentNoun(lesson.state).*question.itemClass == stopped.choice) {
      takeRightPath(lesson, question, stopped);
      return;
    }
    takeWrongPath(lesson, question, stopped);
  }
}

}  // namespace

ChoiceSelector ChoiceSelector::next() const {
  ChoiceSelector moved{markerOffset + 10, choice + 1};
  if (moved.markerOffset > 39) moved = ChoiceSelector{};
  return moved;
}

ChoiceSelector ChoiceSelector::previous() const { return on(choice == 1 ? 4 : choice - 1); }

ChoiceSelector ChoiceSelector::on(int choice) { return {10 * choice - 9, choice}; }

int choiceAtColumn(int column) { return column >= 1 && column <= kTextColumns ? (column + 9) / 10 : 0; }

HandMarkerStep handMarkerAfter(const HandMarker& marker, const Key& key) {
  if (key.isCharacter(kEnter) || key.isCharacter(' ')) return {marker, true};
  if (key.isExtended() && key.scanCode == scan::kRight) return {{marker.selector.next(), false}, false};
  if (key.isExtended() && key.scanCode == scan::kLeft) return {{marker.selector.previous(), false}, false};
  const int tapped = choiceAtColumn(key.tapColumn);
  if (tapped == 0) return {marker, false};
  if (marker.placedByTap && tapped == marker.selector.choice) return {marker, true};
  return {{ChoiceSelector::on(tapped), true}, false};
}

int riseOffsetAfter(int offset) {
  if (offset > 18) --offset;
  if (offset < 12) ++offset;
  return offset;
}

void askSpelling(Lesson& lesson, const ResumePoint* resumed) {
  askCategory(lesson, kSpellingQuestion, resumed != nullptr ? resumed->unjudgedChoice : std::nullopt);
}

void askPronunciation(Lesson& lesson, const ResumePoint* resumed) {
  askCategory(lesson, kPronunciationQuestion, resumed != nullptr ? resumed->unjudgedChoice : std::nullopt);
}

void flushKeyboard(ScreenServices& screen) {
  while (screen.pollKey()) {
  }
}

// The keyboard is not read while the word climbs; keys typed meanwhile wait for the next question.
void riseCategoryWord(Lesson& lesson, std::string_view word, int markerOffset) {
  ScreenServices& screen = lesson.screen;
  int offset = markerOffset;
  for (int row = 18; row >= 13; --row) {
    screen.printAt(row, 2 + offset, word);
    screen.pause(lesson.state.dwellCount);
    screen.printAt(row, 2 + offset, kBlankWord);
    offset = riseOffsetAfter(offset);
  }
}

void flashWrong(Lesson& lesson, int count) {
  showFlash(lesson, {.row = kWrongRow,
                     .column = kWrongColumn,
                     .text = "WRONG",
                     .blank = "     ",
                     .starts = Flash::Starts::Shown,
                     .count = count,
                     .stateTicks = 500});
}

}  // namespace manyfold
