#pragma once
// Where a lesson tells the outside world how far it got: at its start-up, when the first item begins, at
// the end of each item and at a stop. The browser page passes it on to a class server, so that the teacher sees who is
// doing the lesson now; elsewhere nobody listens. It never changes the lesson or its score file.
#include <string>

namespace manyfold {

class LessonProgress {
 public:
  virtual ~LessonProgress() = default;
  // The lesson starts afresh, before anyone has signed in.
  virtual void lessonStarted() = 0;
  // The student whose turn it was has reached the end of `item` (0: the lesson has just started) with `score`.
  virtual void itemEnded(const std::string& loginName, const std::string& classSection, int item, long long score) = 0;
  // The lesson has stopped.
  virtual void lessonStopped() = 0;
};

}  // namespace manyfold
