// Taking up a lesson from its closing save: the file read with the score file's own reader, the state made
// from its records, checked by writing it again, and the question the last item stood in.
#include "lesson/resume.h"

#include <sstream>
#include <string>
#include <vector>

#include "scorefile/read_score_file.h"
#include "scorefile/score_file.h"

namespace manyfold {

namespace {
using Resumed = ReadResult<LessonState>;

// The summaries of every save but the last one: that one was the closing save, which the resumed lesson
// did not make.
ScoreSummaries summariesBefore(const ScoreFileHeader& header) {
  ScoreSummaries summaries{"", std::string(40, ' ')};
  Roster roster;
  roster.studentCount = 1;
  roster.entry(1) = {header.loginName, header.classSection, 0};
  for (std::size_t save = 0; save + 1 < header.scores.size(); ++save) {
    roster.entry(1).score = header.scores[save];
    appendToSummaries(roster, summaries);
  }
  return summaries;
}

// The question of the interrupted item, and an answer there that waits for its verdict, or the hint of a
// wrong sentence answer. A finished item's lesson goes on at the next one.
ResumePoint pointAfter(const ItemRecord& last) {
  if (!last.cutShortIn) return {last.slot + 1, false, ItemQuestion::Spelling, std::nullopt, std::nullopt, false};
  ResumePoint point{last.slot, true, *last.cutShortIn, std::nullopt, std::nullopt, false};
  const auto& choices = point.question == ItemQuestion::Spelling ? last.spelling : last.pronunciation;
  if (point.question != ItemQuestion::Sentence && !choices.empty() && !choices.back().verdict) {
    point.unjudgedChoice = choices.back().choice;
  }
  if (point.question == ItemQuestion::Sentence && !last.typed.empty()) {
    if (!last.typed.back().verdict) point.unjudgedLine = last.typed.back().typed;
    point.hintFirst = last.typed.back().verdict == Verdict::Wrong;
  }
  return point;
}

// Every item before the last one finished, in the bank's order from the first.
bool itemsInOrder(const std::vector<ItemRecord>& items) {
  for (std::size_t index = 0; index < items.size(); ++index) {
    if (items[index].slot != static_cast<int>(index) + 1) return false;
    if (index + 1 < items.size() && items[index].cutShortIn) return false;
  }
  return true;
}

// The file that the state's closing save wrote: its summaries with the closing save's group once more.
std::string closingSaveOf(const LessonState& state, const ScoreFileHeader& header) {
  ScoreSummaries summaries = state.summaries;
  appendToSummaries(state.roster, summaries);
  std::ostringstream text;
  writeScoreText(text, {scoreFileName(state.roster), {header.date, header.time}, summaries}, state.itemLog);
  return text.str();
}
}  // namespace

bool canResume(const LessonState& state, TeacherKeyState teacherKey) {
  return teacherKey == TeacherKeyState::Armed && state.roster.studentCount == 1 &&
         isLessonDwellCount(state.dwellCount) && state.currentItem >= 1 && state.currentItem <= kBankSlots &&
         state.bank.slot(state.currentItem).singular != kEndMarker;
}

bool isLessonDwellCount(int dwellCount) {
  for (const double speed : {1, 2, 3}) {
    for (const SlowestSpeed slowest : {SlowestSpeed::Slow, SlowestSpeed::ExtraSlow}) {
      if (dwellCountForSpeed(speed, slowest) == dwellCount) return true;
    }
  }
  return false;
}

Resumed resumedLessonState(std::string_view bytes, int dwellCount) {
  if (!isLessonDwellCount(dwellCount)) return readProblem<LessonState>("the speed is not one of the lesson's");
  LessonState state;
  loadItemBank(state.bank);
  ReadResult<ScoreFileRecords> read = parseScoreFile(bytes, state.bank);
  if (!read.value) return readProblem<LessonState>(read.problem);
  const ScoreFileRecords& records = *read.value;
  const ScoreFileHeader& header = records.header;
  if (header.loginName.empty() || header.scores.empty()) return readProblem<LessonState>("no student had signed in");
  if (records.items.empty()) return readProblem<LessonState>("the lesson had not reached its first item");
  if (!itemsInOrder(records.items)) return readProblem<LessonState>("the items are not those of one lesson");
  state.roster.studentCount = 1;
  state.roster.entry(1) = {header.loginName, header.classSection, header.scores.back()};
  state.turnIndex = 1;
  state.dwellCount = dwellCount;
  state.summaries = summariesBefore(header);
  const std::vector<std::string_view> lines = scoreFileLines(bytes);
  for (const ItemRecord& item : records.items) state.itemLog.append(item.slot, lines.at(std::size_t(item.slot)));
  state.resumeAt = pointAfter(records.items.back());
  state.currentItem = state.resumeAt->item;
  if (closingSaveOf(state, header) != bytes) return readProblem<LessonState>("the file is not one this lesson wrote");
  return {std::move(state), ""};
}

Stage resumeLesson(Lesson& lesson) {
  noteLessonStarted(lesson);
  ScreenServices& screen = lesson.screen;
  screen.clearTeacherKey();
  screen.pollingPoint();
  screen.armTeacherKey();
  screen.setGraphicsMode();
  return Stage::ItemLoop;
}

}  // namespace manyfold
