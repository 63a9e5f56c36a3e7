#pragma once
// A native lesson's progress notes to the class server, as the browser page sends them: at the lesson's
// start-up, at every answer, at each item's end and at the stop, and every few seconds the same state again,
// so that the teacher's page knows who is stuck and a server started again knows every lesson at once. A
// worker thread of its own sends them, so a note never holds up the lesson; the answer to a note may carry
// the teacher's stop, which the front end's device takes as a stop at once (StopWatchingDevice).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "scorefile/upload_protocol.h"
#include "seams/class_server.h"
#include "seams/lesson_progress.h"

namespace manyfold {

class ProgressSender : public LessonProgress {
 public:
  using Clock = std::chrono::steady_clock;
  // `newLessonId` makes each lesson's id (16 to 64 letters and digits).
  ProgressSender(ClassServer& server, std::function<std::string()> newLessonId,
                 Clock::duration heartbeat = kProgressHeartbeat);
  ~ProgressSender() override;
  ProgressSender(const ProgressSender&) = delete;
  ProgressSender& operator=(const ProgressSender&) = delete;

  void lessonStarted() override;
  void itemEnded(const std::string& loginName, const std::string& classSection, int item, long long score) override;
  void answered(const AnswerNote& note) override;
  void lessonStopped() override;

  // A key came (any thread); the notes tell how long ago the last one was.
  void keyPressed();
  // Whether the teacher asked this lesson to stop, once per stop asked (any thread).
  bool takeStopAsked();

 private:
  void changed();
  std::string noteLocked(Clock::time_point now) const;
  void work();

  ClassServer& server_;
  std::function<std::string()> newLessonId_;
  Clock::duration heartbeat_;
  std::mutex guard_;
  std::condition_variable wake_;
  std::string lessonId_;
  bool ended_ = false;
  bool stopCarriedOut_ = false;
  AnswerNote state_;
  bool signedIn_ = false;
  Clock::time_point startedAt_;
  std::optional<Clock::time_point> signedInAt_;
  bool due_ = false;
  std::string lastLessonsEnd_;  // the stop's note of a lesson that a new one followed before it was sent
  bool finishing_ = false;
  std::atomic<Clock::rep> lastKey_{0};
  std::atomic<bool> stopAsked_{false};
  std::thread worker_;  // last: it starts once everything above is in place
};

// The JSON of one note, as the class server reads it (class/live_board.h); 8-bit texts as their Latin-1
// characters.
std::string progressNoteJson(const std::string& lessonId, const AnswerNote& state, bool signedIn, bool ended,
                             std::optional<long long> keyAgoMs, long long sinceStartMs,
                             std::optional<long long> sinceSignInMs);

}  // namespace manyfold
