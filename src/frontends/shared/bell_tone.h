#pragma once
// The bell's sound: an 800 Hz square tone of a quarter of a second, as 16-bit samples of one channel.
#include <cstdint>
#include <vector>

namespace manyfold {

inline constexpr int kBellHertz = 800;
inline constexpr int kBellMs = 250;
// About a quarter of full scale: clearly heard, not harsh.
inline constexpr std::int16_t kBellLevel = 8000;

std::vector<std::int16_t> bellSamples(int sampleRate);

}  // namespace manyfold
