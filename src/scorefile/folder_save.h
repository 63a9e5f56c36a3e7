#pragma once
// Putting a score file into its folder safely. The name comes from typed text, so it is refused unless it
// is a single file name of the folder; the new bytes go into a temporary file that is flushed to disk and
// then renamed over the old name, so a save that fails part way leaves the previous file whole.
#include <string>
#include <string_view>

#include "seams/result.h"
#include "seams/score_folder.h"

namespace manyfold {

// Refused when `name` cannot be a file of the folder (a "/", a NUL, "." or ".."), saying why.
Status checkFileName(std::string_view name);

// Replaces the file `name` in the folder by `bytes`. Succeeds when the file now holds exactly `bytes`, safe
// on the disk. After a failure the folder holds what it held before, except when only the folder's flush
// failed: the new file is then in place, whole, but may not outlast a power cut.
Status replaceInFolder(ScoreFolder& folder, const std::string& name, std::string_view bytes);

// As replaceInFolder, for a name that no file holds: when one does by the time the new file is put in place
// (another computer's save a moment ago), nothing is replaced and the failure is NameTaken.
Status addToFolder(ScoreFolder& folder, const std::string& name, std::string_view bytes);

// Whether a score file can be saved in the folder (it fails when the folder is missing, not a folder, or not
// writable): a temporary file is created there and removed again, as a save would create one.
Status checkFolderTakesFiles(ScoreFolder& folder);

}  // namespace manyfold
