// The lesson's main loop: slot by slot through the bank, three questions per item, until the end marker
// hands the lesson over to the stop.
#include "drill/item_loop.h"

#include <string>

#include "drill/category_question.h"
#include "drill/question_steps.h"
#include "drill/sentence_question.h"

namespace manyfold {

Stage runItemLoop(Lesson& lesson) {
  LessonState& state = lesson.state;
  lesson.screen.pollingPoint();
  state.turnIndex = 1;
  noteItemEnded(lesson, 0);
  for (int slot = 1; slot <= kBankSlots; ++slot) {
    lesson.screen.pollingPoint();
    state.currentItem = slot;
    const NounItem& item = state.bank.slot(slot);
    if (item.singular == kEndMarker) return Stage::StopSequence;
    noteItemBegun(lesson);
    lesson.screen.clearScreen();
    appendToLog(lesson, logSeed(slot, item));
    askSpelling(lesson);
    askPronunciation(lesson);
    askSentence(lesson);
    noteItemEnded(lesson, slot);
    advanceTurn(lesson);
    showItemScores(lesson);
  }
  // A bank without an end marker ends the lesson after its last slot as the marker would.
  return Stage::StopSequence;
}

void advanceTurn(Lesson& lesson) {
  lesson.screen.pollingPoint();
  LessonState& state = lesson.state;
  state.turnIndex = nextTurn(state.turnIndex, state.roster.studentCount);
}

void showItemScores(Lesson& lesson) {
  ScreenServices& screen = lesson.screen;
  const Roster& roster = lesson.state.roster;
  screen.clearScreen();
  screen.locate(10, 1);
  for (int number = 1; number <= roster.studentCount; ++number) {
    screen.printText(roster.entry(number).loginName, Newline::No);
    screen.printText("     SCORE: ", Newline::No);
    screen.printNumber(roster.entry(number).score);
  }
  // Writing the message again before every poll would show nothing new, so it is written once and the
  // wait sleeps between polls.
  screen.printAt(21, 1, "PRESS ANY KEY TO CONTINUE.");
  screen.waitForKey();
}

}  // namespace manyfold
