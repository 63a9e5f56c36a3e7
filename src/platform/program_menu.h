#pragma once
// Replacing this program by another one, found on the PATH by its name or else by its name in lower case.
#include <string>

namespace manyfold {

// Returns only when the program could not be started, with the reason.
std::string replaceProgram(const std::string& name);

}  // namespace manyfold
