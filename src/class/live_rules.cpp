// Each rule is a small function that says whether it holds and why; judgeLesson takes the last one that does.
#include "class/live_rules.h"

#include <algorithm>

#include "report/help_rules.h"

namespace manyfold {

namespace {

using namespace live_rules;
using Clock = LiveFacts::Clock;

// Turns the facts of one lesson and a given time into a state and, for some states, a reason in
// words, keeping nothing between calls. judgeLesson asks from the strongest state down and returns
// at the first that holds, so weaker rules are not tried. The rules about wrong tries pass through
// itemsOldestFirst to the report's own functions, while the others compare the facts with the
// limits of live_rules. A rule that does not hold gives nullopt.
std::string secondsText(Clock::duration duration) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
  // Minutes are rounded down: 119 seconds give "119 s", 120 and 179 both give "2 min".
  if (seconds < 120) return std::to_string(seconds) + " s";
  return std::to_string(seconds / 60) + " min";
}

// The items the notes tell of, the oldest first, as the report's rules take them.
std::vector<ItemWrongTries> itemsOldestFirst(const LiveFacts& facts, std::size_t most) {
  std::vector<ItemWrongTries> items;
  const std::size_t count = std::min(most, facts.recentItems.size());
  // The facts hold the newest item first, so this walks backwards: of items 7, 6, 5 with `most` at
  // 2, it gives 6, then 7. The test comes before the decrement, so an empty list never reaches the
  // body with a wrapped index.
  for (std::size_t index = count; index-- > 0;) {
    const ItemTries& item = facts.recentItems[index];
    items.push_back({item.item, item.fresh, item.repeated, ItemQuestion::Spelling, item.all});
  }
  return items;
}

std::optional<std::string> struggling(const LiveFacts& facts) {
  const std::optional<Struggle> struggle = struggleIn(itemsOldestFirst(facts, facts.recentItems.size()));
  if (!struggle) return std::nullopt;
  if (struggle->firstSlot == struggle->lastSlot) {
    return std::to_string(struggle->wrongTries) + " wrong tries at item " + std::to_string(struggle->firstSlot);
  }
  return std::to_string(struggle->wrongTries) + " wrong tries at items " + std::to_string(struggle->firstSlot) +
         " to " + std::to_string(struggle->lastSlot);
}

// The same wrong answer again and again at one question, as the report tells guessing.
std::optional<std::string> guessingByRepeats(const LiveFacts& facts) {
  const std::optional<Guess> guess = guessIn(itemsOldestFirst(facts, kGuessingItems));
  if (!guess) return std::nullopt;
  return "the same wrong answer again " + std::to_string(guess->repeats) + " times at item " +
         std::to_string(guess->slot);
}

// Answers faster than a word and its choices can be read, mostly wrong.
std::optional<std::string> guessingByTime(const LiveFacts& facts) {
  // The newest answers are taken from the end of the list, eight at most; with five or fewer there
  // is no judgement.
  const std::size_t kept = std::min<std::size_t>(facts.recentAnswers.size(), 8);
  if (kept < kGuessingAnswers) return std::nullopt;
  const auto first = facts.recentAnswers.end() - static_cast<std::ptrdiff_t>(kept);
  const auto fast = std::count_if(first, facts.recentAnswers.end(), [](const RecentAnswer& answer) {
    return answer.thoughtMs < kFasterThanReading.count();
  });
  const auto wrong =
      std::count_if(first, facts.recentAnswers.end(), [](const RecentAnswer& answer) { return !answer.right; });
  const auto count = static_cast<long>(kept);
  // Both shares must be reached, and multiplying out avoids rounding: of 8 answers, 6 must be fast
  // (24 against 24) and 5 wrong (25 against 24); of 6, 5 fast and 4 wrong.
  if (fast * 4 < count * kFastPerFour || wrong * 5 < count * kWrongPerFive) return std::nullopt;
  return std::to_string(wrong) + " of the last " + std::to_string(kept) + " answers wrong, " + std::to_string(fast) +
         " in under " + std::to_string(kFasterThanReading.count() / 1000) + " s";
}

std::optional<std::string> idle(const LiveFacts& facts, Clock::time_point now) {
  // Without a key, or with one from before the start-up, the time counts from the start-up.
  const Clock::time_point lastKey = std::max(facts.lastKey.value_or(facts.started), facts.started);
  if (now - lastKey < kIdleAfter) return std::nullopt;
  return "no key for " + secondsText(now - lastKey);
}

std::optional<std::string> left(const LiveFacts& facts, Clock::time_point now) {
  if (facts.closed) return "its page was closed without a stop";
  if (now - facts.lastHeard < kLeftAfterSilence) return std::nullopt;
  return "nothing heard from it for " + secondsText(now - facts.lastHeard);
}

}  // namespace

std::string_view liveStateName(LiveState state) {
  switch (state) {
    case LiveState::SigningIn: return "signing-in";
    case LiveState::Working: return "working";
    case LiveState::Struggling: return "struggling";
    case LiveState::Guessing: return "guessing";
    case LiveState::Idle: return "idle";
    case LiveState::Stopping: return "stopping";
    case LiveState::Left: return "left";
    case LiveState::Stopped: return "stopped";
    case LiveState::Saved: return "saved";
  }
  // Reached only by a value outside the enumerators, since each of them returns above.
  return "working";
}

LiveJudgement judgeLesson(const LiveFacts& facts, Clock::time_point now) {
  // A file saved before the stop does not count: saved at 10:00 and stopped at 10:05 is still
  // Stopped.
  if (facts.stopped && facts.saved && *facts.saved >= *facts.stopped) return {LiveState::Saved, {}};
  if (facts.stopped) return {LiveState::Stopped, {}};
  // Asked after the stop, since a stopped lesson's silence must not show as Left, but before
  // Stopping, so a lesson that goes silent after being asked to stop does.
  if (auto why = left(facts, now)) return {LiveState::Left, *why};
  if (facts.stopAsked) return {LiveState::Stopping, {}};
  if (auto why = idle(facts, now)) return {LiveState::Idle, *why};
  if (auto why = guessingByTime(facts)) return {LiveState::Guessing, *why};
  if (auto why = guessingByRepeats(facts)) return {LiveState::Guessing, *why};
  if (auto why = struggling(facts)) return {LiveState::Struggling, *why};
  // Asked this late, so a sign-in without a key for a minute shows as Idle.
  if (!facts.signedIn) return {LiveState::SigningIn, {}};
  return {LiveState::Working, {}};
}

}  // namespace manyfold
