#pragma once
// One save of the lesson's score file, as the stop and "4. SAVE SCORES" make it: both summaries grow by the
// roster's groups, the file is named afresh, the clock is read once, and the file replaces the one before.
#include <optional>
#include <string>

#include "lesson/lesson.h"

namespace manyfold {

// A save that did not happen: the file it was for and why, in words a teacher can act on.
struct SaveFailure {
  std::string fileName;
  std::string reason;
  friend bool operator==(const SaveFailure&, const SaveFailure&) = default;
};

// Writes the score file; on success the lesson counts as saved since its stop. The records and the
// summaries stay as they are after a failure, ready for the next try.
std::optional<SaveFailure> writeScoreFile(Lesson& lesson);

}  // namespace manyfold
