#pragma once
// Where a lesson tells the outside world how far it got: at its start-up, when the first item begins, at
// every answer, at the end of each item and at a stop. The browser page and a native lesson that sends to a
// class server pass it on, so that the teacher sees who is doing the lesson now and who is stuck; elsewhere
// nobody listens. It never changes the lesson or its score file.
#include <string>
#include <vector>

namespace manyfold {

// One of the last answers: how long the student took over it, from the moment the question could be
// answered (the marker walking, the line open) to the key that gave it, and whether it was right.
struct RecentAnswer {
  long long thoughtMs = 0;
  bool right = false;
  friend bool operator==(const RecentAnswer&, const RecentAnswer&) = default;
};

// One item's wrong tries, counted as the class report counts a score file's: each a new wrong answer, or one
// given again at the same question after the lesson said it was wrong.
struct ItemTries {
  int item = 0;
  int fresh = 0;     // wrong answers not given at that question before
  int repeated = 0;  // wrong answers given again at one question, the most of the item's three
  int all = 0;       // every wrong try at the item
  friend bool operator==(const ItemTries&, const ItemTries&) = default;
};

// What the lesson knows of the student's answers right after one of them was judged. The facts only: what
// they mean for the teacher (struggling, guessing) is decided by whoever listens.
struct AnswerNote {
  std::string loginName;
  std::string classSection;
  int item = 0;
  long long score = 0;  // after this answer, as the lesson counts it
  int triesOnItem = 0;  // answers to this item's questions so far, this one included
  int wrongInRow = 0;   // wrong answers in a row up to this one, across items; 0 when this one was right
  // The wrong tries at this item so far, then at each item before it: the newest first, a few items.
  std::vector<ItemTries> recentItems;
  std::vector<RecentAnswer> recentAnswers;  // the last few answers, the newest last
  friend bool operator==(const AnswerNote&, const AnswerNote&) = default;
};

class LessonProgress {
 public:
  virtual ~LessonProgress() = default;
  // The lesson starts afresh, before anyone has signed in.
  virtual void lessonStarted() = 0;
  // The student whose turn it was has reached the end of `item` (0: the lesson has just started) with `score`.
  virtual void itemEnded(const std::string& loginName, const std::string& classSection, int item, long long score) = 0;
  // An answer was judged and counted.
  virtual void answered(const AnswerNote& note) = 0;
  // The lesson has stopped.
  virtual void lessonStopped() = 0;
};

}  // namespace manyfold
