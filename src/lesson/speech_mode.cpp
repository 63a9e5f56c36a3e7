/*
 * Translates speech modes to settings words and back by array position, so enum and name table
 * must share one order.
 */
#include "lesson/speech_mode.h"

namespace manyfold {

// A value outside the enum makes at() throw std::out_of_range.
std::string_view speechModeName(SpeechMode mode) { return kSpeechModeNames.at(static_cast<std::size_t>(mode)); }

std::optional<SpeechMode> speechModeNamed(std::string_view name) {
  for (std::size_t index = 0; index < kSpeechModeNames.size(); ++index) {
    // Case counts: "after" gives index 1, After; "After" matches nothing.
    if (kSpeechModeNames[index] == name) return static_cast<SpeechMode>(index);
  }
  return std::nullopt;
}

}  // namespace manyfold
