#pragma once
// Time in the core is counted in ticks. The real front ends give a tick a fixed length; the scripted one
// runs on virtual time, where ticks cost nothing.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>

namespace manyfold {

using Ticks = std::int64_t;

// 25,000 ticks a second: the medium marker (25000 ticks) dwells one second per position.
inline constexpr std::chrono::microseconds kTickDuration{40};
inline constexpr Ticks kTicksPerSecond = 1'000'000 / kTickDuration.count();

// No pause is shorter than this, so that every state of a flash stays on the screen long enough to be seen
// (a flash of 500 ticks would last 20 ms, about one frame): 0.15 s, and most of a 60 Hz frame more, so that
// a flash whose first and last frames come late on the glass still lasts 0.15 s there. The marker's and the
// rising word's dwells are far longer, and no fixed pause of the lesson grows by more than 0.15 s.
inline constexpr Ticks kShortestPause = std::chrono::microseconds(165'000) / kTickDuration;

// How long a pause of `ticks` ticks waits: none for none, else at least the shortest pause.
constexpr Ticks pauseLength(Ticks ticks) { return ticks <= 0 ? 0 : std::max(ticks, kShortestPause); }

// A deadline that never comes: wait for input alone.
inline constexpr Ticks kNoDeadline = std::numeric_limits<Ticks>::max();

}  // namespace manyfold
