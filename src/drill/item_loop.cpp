// The lesson's main loop: slot by slot through the bank, three questions per item, until the end marker
// hands the lesson over to the stop.
#include "drill/item_loop.h"

#include <optional>
#include <string>
#include <utility>

#include "drill/category_question.h"
#include "drill/question_steps.h"
#include "drill/sentence_question.h"

namespace manyfold {

namespace {
// The three questions, or those left of an item that a resumed lesson takes up, the one it stood in with what
// it had reached there.
void askQuestions(Lesson& lesson, const ResumePoint* resumed) {
  const ItemQuestion from = resumed != nullptr ? resumed->question : ItemQuestion::Spelling;
  const auto resumedIn = [resumed, from](ItemQuestion question) { return from == question ? resumed : nullptr; };
  if (from == ItemQuestion::Spelling) askSpelling(lesson, resumedIn(ItemQuestion::Spelling));
  if (from != ItemQuestion::Sentence) askPronunciation(lesson, resumedIn(ItemQuestion::Pronunciation));
  askSentence(lesson, resumedIn(ItemQuestion::Sentence));
}
}  // namespace

// A resumed lesson starts at its interrupted item, whose log line and answers it has already; its listener
// hears of the item before, as it heard when that item ended.
Stage runItemLoop(Lesson& lesson) {
  LessonState& state = lesson.state;
  lesson.screen.pollingPoint();
  const std::optional<ResumePoint> resumed = std::exchange(state.resumeAt, std::nullopt);
  state.turnIndex = 1;
  const int firstSlot = resumed ? resumed->item : 1;
  noteItemEnded(lesson, firstSlot - 1);
  for (int slot = firstSlot; slot <= kBankSlots; ++slot) {
    lesson.screen.pollingPoint();
    state.currentItem = slot;
    const NounItem& item = state.bank.slot(slot);
    if (item.singular == kEndMarker) return Stage::StopSequence;
    noteItemBegun(lesson);
    const bool takenUp = resumed && resumed->itemBegun && slot == resumed->item;
    if (!takenUp) {
      lesson.screen.clearScreen();
      appendToLog(lesson, logSeed(slot, item));
    }
    askQuestions(lesson, takenUp ? &*resumed : nullptr);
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
