#pragma once
// Writing one of the report's outputs so that nothing but that file changes: a target that is a symbolic
// link, not a plain file, or named like a score file is refused; the output is written to a new temporary
// file in the target's folder and renamed over the target only once it is whole.
#include <filesystem>
#include <functional>
#include <iosfwd>

#include "seams/result.h"

namespace manyfold {

// Writes the file by `write`. Succeeds when the file is in place, whole; else the target is as it was and
// the failure says why (Refused for a target that is not to be written).
Status writeOutputFile(const std::filesystem::path& target, const std::function<void(std::ostream&)>& write);

}  // namespace manyfold
