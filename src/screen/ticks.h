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

// No state of a flash ("WRONG" and its gap, "STOP! CALL THE TEACHER." and its blank row) is shorter than
// this, so that it stays on the screen long enough to be seen (one of 500 ticks would last 20 ms, about one
// frame): 0.15 s, and most of a 60 Hz frame more, so that a flash whose first and last frames come late on
// the glass still lasts 0.15 s there. Only the flashes take it: no other pause grows, and no key's answer
// ever waits on it.
inline constexpr Ticks kShortestPause = std::chrono::microseconds(165'000) / kTickDuration;

// How long one state of a flash of `ticks` ticks stays: none for none, else at least the shortest pause.
constexpr Ticks flashStateLength(Ticks ticks) { return ticks <= 0 ? 0 : std::max(ticks, kShortestPause); }

// A deadline that never comes: wait for input alone.
inline constexpr Ticks kNoDeadline = std::numeric_limits<Ticks>::max();

}  // namespace manyfold
