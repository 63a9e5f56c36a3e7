// The bell's samples, computed once when the window opens its sound device or the page its first tone.
#include "frontends/shared/bell_tone.h"

namespace manyfold {

std::vector<std::int16_t> bellSamples(int sampleRate) {
  const long long count = static_cast<long long>(sampleRate) * kBellMs / 1000;
  std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
  for (long long index = 0; index < count; ++index) {
    // The wave is high in even half-periods and low in odd ones, counted exactly for any sample rate.
    const long long halfPeriod = index * 2 * kBellHertz / sampleRate;
    samples[static_cast<std::size_t>(index)] =
        halfPeriod % 2 == 0 ? kBellLevel : static_cast<std::int16_t>(-kBellLevel);
  }
  return samples;
}

}  // namespace manyfold
