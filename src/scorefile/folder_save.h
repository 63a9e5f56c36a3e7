#pragma once
// Putting a score file into its folder safely. The name comes from typed text, so it is refused unless it
// is a single file name of the folder; the new bytes go into a temporary file that is flushed to disk and
// then renamed over the old name, so a save that fails part way leaves the previous file whole.
#include <optional>
#include <string>
#include <string_view>

#include "seams/score_folder.h"

namespace manyfold {

// Why `name` cannot be a file of the folder (a "/", a NUL, "." or ".."), or nothing when it can.
std::optional<std::string> fileNameProblem(std::string_view name);

// Replaces the file `name` in the folder by `bytes`. Returns why that failed, or nothing when the file now
// holds exactly `bytes`, safe on the disk. After a failure the folder holds what it held before, except when
// only the folder's flush failed: the new file is then in place, whole, but may not outlast a power cut.
std::optional<std::string> replaceInFolder(ScoreFolder& folder, const std::string& name, std::string_view bytes);

// As replaceInFolder, for a name that no file holds: when one does by the time the new file is put in place
// (another computer's save a moment ago), nothing is replaced and the failure is kNameTaken.
std::optional<std::string> addToFolder(ScoreFolder& folder, const std::string& name, std::string_view bytes);

// Why no score file can be saved in the folder (it is missing, not a folder, or not writable), or nothing
// when one can: a temporary file is created there and removed again, as a save would create one.
std::optional<std::string> folderSaveProblem(ScoreFolder& folder);

}  // namespace manyfold
