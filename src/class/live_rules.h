#pragma once
// The rules of the teacher's live view, in one place: what a lesson's notes say of the student at the moment,
// in words and as one of a few states (working, struggling, guessing, idle, left, and a stop's steps).
// Struggling and guessing by the answers given are the class report's own rules (report/help_rules.h), over
// the last few items the notes tell of; guessing by the time of the answers, idle and left are the live
// view's alone. docs/needs-help.md and docs/class-server.md explain the numbers; the judging is a plain
// function of plain values, so a table of cases holds every rule.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "seams/lesson_progress.h"

namespace manyfold {

namespace live_rules {
// Guessing by the answers given again looks at the item in hand and the one before it only: the live view
// tells of now, the report of the whole lesson.
inline constexpr std::size_t kGuessingItems = 2;
// Guessing by time: of the last answers (at least kGuessingAnswers of them, the last eight at most), three in four
// given faster than a word and its four choices can be read, and three in five wrong.
inline constexpr std::size_t kGuessingAnswers = 6;
inline constexpr std::chrono::milliseconds kFasterThanReading{1000};
inline constexpr int kFastPerFour = 3;
inline constexpr int kWrongPerFive = 3;
// Idle: no key for this long.
inline constexpr std::chrono::seconds kIdleAfter{60};
// Left: the page said it was closed without a stop, or nothing was heard for this long (a page says it is
// there every few seconds, upload_protocol.h's kProgressHeartbeat).
inline constexpr std::chrono::seconds kLeftAfterSilence{20};
}  // namespace live_rules

// The order is the precedence: a lesson shows the last state that holds for it. Saved is a stopped lesson
// whose score file came after the stop.
enum class LiveState { SigningIn, Working, Struggling, Guessing, Idle, Stopping, Left, Stopped, Saved };

// The state's name for the teacher's page ("signing-in", "working", ...), which gives it its words and colour.
std::string_view liveStateName(LiveState state);

// What a lesson's notes have told, on the server's clock.
struct LiveFacts {
  using Clock = std::chrono::system_clock;
  bool signedIn = false;
  int item = 0;
  int wrongInRow = 0;
  std::vector<ItemTries> recentItems;  // the item in hand first
  std::vector<RecentAnswer> recentAnswers;
  Clock::time_point started;  // the lesson's start-up
  std::optional<Clock::time_point> lastKey;
  Clock::time_point lastHeard;
  bool closed = false;  // the page was closed while the lesson was under way
  std::optional<Clock::time_point> stopAsked;
  std::optional<Clock::time_point> stopped;
  std::optional<Clock::time_point> saved;  // its score file, the last time one came
};

struct LiveJudgement {
  LiveState state = LiveState::Working;
  std::string reason;  // why, in words: "6 wrong tries on item 3"; empty when the state says it all
  friend bool operator==(const LiveJudgement&, const LiveJudgement&) = default;
};

LiveJudgement judgeLesson(const LiveFacts& facts, LiveFacts::Clock::time_point now);

}  // namespace manyfold
