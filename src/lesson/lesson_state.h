#pragma once
// Everything a run of the lesson keeps, in one value: start-up replaces it with a fresh one, so a restart
// cannot keep anything of the run before by accident.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "bank/item_bank.h"
#include "bank/records.h"
#include "scorefile/score_file.h"
#include "scorefile/score_records.h"
#include "screen/ticks.h"
#include "seams/lesson_progress.h"

namespace manyfold {

// What the progress notes tell of the student's answers: when the question in hand could first be answered
// and when it was, and the recent past that a teacher watching the room judges by.
struct AnswerHistory {
  Ticks answerableAt = 0;
  Ticks answeredAt = 0;
  int triesOnItem = 0;
  int wrongInRow = 0;
  std::vector<ItemTries> recentItems;       // the newest item first
  std::vector<RecentAnswer> recentAnswers;  // the newest last
  // The item in hand's wrong answers so far and how often one was given again, per question.
  std::array<std::vector<std::string>, 3> wrongGiven;
  std::array<int, 3> repeatedAt{};
};

// Where a lesson resumed after a reload of its page takes up the item that was interrupted (lesson/resume.h):
// the question it stood in, and an answer given there whose verdict the interruption cut off.
struct ResumePoint {
  int item = 0;
  bool itemBegun = false;  // false: the item starts afresh, its log line empty
  ItemQuestion question = ItemQuestion::Spelling;
  std::optional<int> unjudgedChoice;        // the marker was stopped on this choice
  std::optional<std::string> unjudgedLine;  // this sentence answer was typed
  bool hintFirst = false;                   // a wrong sentence answer was judged: its hint comes first
  friend bool operator==(const ResumePoint&, const ResumePoint&) = default;
};

struct LessonState {
  ItemBank bank;
  Roster roster;
  ItemLog itemLog;
  int turnIndex = 0;
  int currentItem = 0;  // 0 before the first item, 81 after the end of the bank
  int dwellCount = 0;   // ticks per marker position and per row of the rising word
  ScoreSummaries summaries;
  // Whether the score file holds the lesson as it stands since its last stop; closing the program saves
  // first when it does not.
  bool savedSinceStop = false;
  AnswerHistory answers;
  // Set only for a lesson resumed after a reload; the item loop takes it up and clears it.
  std::optional<ResumePoint> resumeAt;
};

}  // namespace manyfold
