#pragma once
// The accommodations a teacher can turn on for a student, each by a setting: the marker moved by hand
// instead of walking, a slowest speed twice as slow, and flashes shown steadily. None of them changes what the
// lesson asks, logs or scores, so the score file does not record them.
namespace manyfold {

enum class MarkerMode { Walking, ByHand };
enum class SlowestSpeed { Slow, ExtraSlow };
enum class Motion { Full, Reduced };

struct Accommodations {
  MarkerMode marker = MarkerMode::Walking;
  SlowestSpeed slowest = SlowestSpeed::Slow;
  Motion motion = Motion::Full;
  friend bool operator==(const Accommodations&, const Accommodations&) = default;
};

}  // namespace manyfold
