#pragma once
// When the lesson speaks its recorded words, as the teacher chooses: never (the lesson as it always was),
// after a right answer (the plural once its sound is answered right, the completed sentence once it is
// typed right), or before too, for beginners (each word as its question's screen appears).
#include <array>
#include <optional>
#include <string_view>

namespace manyfold {

enum class SpeechMode { Off, After, BeforeAndAfter };

// The settings' words for the modes: "off", "after", "before-and-after".
inline constexpr std::array<std::string_view, 3> kSpeechModeNames{"off", "after", "before-and-after"};

// Whether a question's word is spoken as its screen appears.
constexpr bool speaksAsScreenAppears(SpeechMode mode) { return mode == SpeechMode::BeforeAndAfter; }
// Whether the plural and the completed sentence are spoken after their right answers.
constexpr bool speaksAfterRightAnswer(SpeechMode mode) { return mode != SpeechMode::Off; }

std::string_view speechModeName(SpeechMode mode);
// The mode a settings value names; nothing for any other text.
std::optional<SpeechMode> speechModeNamed(std::string_view name);

}  // namespace manyfold
