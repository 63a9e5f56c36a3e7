// The worker sends the lesson's state whenever it changed, and again after each heartbeat's quiet; a note
// that does not arrive is not sent again (the next one says the same). The note's JSON is written by hand:
// numbers, two flags, and two texts escaped.
#include "platform/progress_sender.h"

#include <cstdio>

#include "platform/signal_blocked_thread.h"

namespace manyfold {

namespace {

std::string jsonText(const std::string& text) {
  std::string json = "\"";
  for (const char character : text) {
    const auto byte = static_cast<unsigned char>(character);
    if (byte == '"' || byte == '\\') {
      json += '\\';
      json += character;
    } else if (byte < 0x20 || byte >= 0x7f) {
      // An escape is six characters and the closing zero, seven in all.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      json += escaped;
    } else {
      json += character;
    }
  }
  return json + "\"";
}

// A key may be noted after `now` was taken, since keyPressed does not wait for the lock; such a
// negative span counts as 0.
long long millisecondsBetween(ProgressSender::Clock::time_point earlier, ProgressSender::Clock::time_point later) {
  return std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(later - earlier).count());
}

}  // namespace

std::string progressNoteJson(const std::string& lessonId, const AnswerNote& state, bool signedIn, bool ended,
                             std::optional<long long> keyAgoMs, long long sinceStartMs,
                             std::optional<long long> sinceSignInMs) {
  std::string json = "{\"lesson\":" + jsonText(lessonId);
  // An ended lesson's note carries its id and the flag alone, even when someone was signed in.
  if (ended) return json + ",\"ended\":true}";
  if (signedIn) {
    json += ",\"login\":" + jsonText(state.loginName) + ",\"section\":" + jsonText(state.classSection) +
            ",\"item\":" + std::to_string(state.item) + ",\"score\":" + std::to_string(state.score) +
            ",\"tries\":" + std::to_string(state.triesOnItem) + ",\"wrongInRow\":" + std::to_string(state.wrongInRow);
    // Each item becomes a group of four numbers: item 3 with 4 fresh, 1 repeated and 5 in all
    // gives [3,4,1,5]. With no items the list is [].
    std::string items;
    for (const ItemTries& item : state.recentItems) {
      items += (items.empty() ? "[" : ",[") + std::to_string(item.item) + "," + std::to_string(item.fresh) + "," +
               std::to_string(item.repeated) + "," + std::to_string(item.all) + "]";
    }
    // An answer thought over for 850 ms gives [850,1] when right and [850,0] when wrong.
    std::string answers;
    for (const RecentAnswer& answer : state.recentAnswers) {
      answers += (answers.empty() ? "[" : ",[") + std::to_string(answer.thoughtMs) + (answer.right ? ",1]" : ",0]");
    }
    json += ",\"recentItems\":[" + items + "],\"recentAnswers\":[" + answers + "]";
  }
  if (keyAgoMs) json += ",\"keyAgoMs\":" + std::to_string(*keyAgoMs);
  json += ",\"sinceStartMs\":" + std::to_string(sinceStartMs);
  if (sinceSignInMs) json += ",\"sinceSignInMs\":" + std::to_string(*sinceSignInMs);
  return json + "}";
}

ProgressSender::ProgressSender(ClassServer& server, std::function<std::string()> newLessonId, Clock::duration heartbeat)
    : server_(server),
      newLessonId_(std::move(newLessonId)),
      heartbeat_(heartbeat),
      worker_(startBlockingSignals([this] { work(); })) {}

// The flag is set under the lock so that the worker cannot miss it between testing its condition
// and going to sleep. The join waits out a note being sent, as the worker still uses the members.
ProgressSender::~ProgressSender() {
  {
    const std::scoped_lock lock(guard_);
    finishing_ = true;
  }
  wake_.notify_one();
  worker_.join();
}

void ProgressSender::lessonStarted() {
  const std::scoped_lock lock(guard_);
  // Still due after the end means the worker has not taken the stop's note yet. It is built here,
  // before the id and state it needs are overwritten below.
  if (due_ && ended_) lastLessonsEnd_ = noteLocked(Clock::now());
  lessonId_ = newLessonId_();
  ended_ = false;
  stopCarriedOut_ = false;
  state_ = {};
  signedIn_ = false;
  signedInAt_.reset();
  startedAt_ = Clock::now();
  stopAsked_ = false;
  changed();
}

void ProgressSender::itemEnded(const std::string& loginName, const std::string& classSection, int item,
                               long long score) {
  const std::scoped_lock lock(guard_);
  // Item 0 marks a sign-in: the previous pupil's answers are dropped and the sign-in time starts
  // anew. Later items keep the recent lists.
  if (item == 0) {
    state_ = {};
    signedInAt_ = Clock::now();
  }
  signedIn_ = true;
  state_.loginName = loginName;
  state_.classSection = classSection;
  state_.item = item;
  state_.score = score;
  changed();
}

void ProgressSender::answered(const AnswerNote& note) {
  const std::scoped_lock lock(guard_);
  state_ = note;
  signedIn_ = true;
  changed();
}

void ProgressSender::lessonStopped() {
  const std::scoped_lock lock(guard_);
  // Without a lesson, or at a second stop, there is nothing to tell.
  if (lessonId_.empty() || ended_) return;
  ended_ = true;
  changed();
}

void ProgressSender::keyPressed() { lastKey_ = Clock::now().time_since_epoch().count(); }

// Reading and clearing are one step, so two callers cannot both take the same stop.
bool ProgressSender::takeStopAsked() { return stopAsked_.exchange(false); }

// Called with guard_ held. Changes that come while a note is being sent merge into one further
// note with the latest state.
void ProgressSender::changed() {
  due_ = true;
  wake_.notify_one();
}

std::string ProgressSender::noteLocked(Clock::time_point now) const {
  const Clock::time_point lastKey{Clock::duration(lastKey_.load())};
  const std::optional<long long> keyAgo =
      lastKey > startedAt_ ? std::optional(millisecondsBetween(lastKey, now)) : std::nullopt;
  // A key from before this lesson, or none yet, is left out of the note.
  const std::optional<long long> sinceSignIn =
      signedInAt_ ? std::optional(millisecondsBetween(*signedInAt_, now)) : std::nullopt;
  return progressNoteJson(lessonId_, state_, signedIn_, ended_, keyAgo, millisecondsBetween(startedAt_, now),
                          sinceSignIn);
}

// Sends whenever the state changed, and at each heartbeat while a lesson is under way; after the stop's note
// nothing more until the next lesson starts.
void ProgressSender::work() {
  std::unique_lock lock(guard_);
  while (!finishing_) {
    const bool underWay = !lessonId_.empty() && !ended_;
    if (!due_) {
      if (underWay) {
        wake_.wait_for(lock, heartbeat_, [this] { return due_ || finishing_; });
      } else {
        wake_.wait(lock, [this] { return due_ || finishing_; });
      }
      if (finishing_) return;
      if (!due_ && lessonId_.empty()) continue;
    }
    if (!lastLessonsEnd_.empty()) {
      const std::string end = std::move(lastLessonsEnd_);
      lastLessonsEnd_.clear();
      // The lock is released while sending, so the lesson's calls do not wait for the network.
      lock.unlock();
      server_.sendNote(end);
      lock.lock();
    }
    // Cleared before the lock is released: a change during the send sets it again and the loop
    // goes round without waiting.
    due_ = false;
    const std::string lesson = lessonId_;
    const bool endedThen = ended_;
    const std::string note = noteLocked(Clock::now());
    lock.unlock();
    const Result<bool> answer = server_.sendNote(note);
    lock.lock();
    // The lesson may have ended or been replaced during the send, so the answer counts only for
    // the lesson it was sent for, and once per lesson.
    if (answer.ok() && *answer && lesson == lessonId_ && !endedThen && !ended_ && !stopCarriedOut_) {
      stopCarriedOut_ = true;
      stopAsked_ = true;
    }
  }
}

}  // namespace manyfold
