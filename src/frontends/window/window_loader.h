#pragma once
// The window front end is a module of its own that the program loads only when it opens a window, so that a
// lesson in the terminal loads nothing of SDL2 and the desktop's libraries. The module is looked for where
// the program's own file lies, never in the current folder or where the environment says.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "screen/device.h"

namespace manyfold {

using EnvironmentLookup = std::function<const char*(const char*)>;

// Whether a window may open here: a display named in the environment, or a video driver asked of SDL.
bool displayMayBeThere(const EnvironmentLookup& environment);

// Where the module may be for the program file at `program`, in order: its installed place (the folder
// `installedFolder`, relative to the program's folder), then beside the program, where the build puts it.
std::vector<std::filesystem::path> windowModulePlaces(const std::filesystem::path& program,
                                                      const std::filesystem::path& installedFolder);

// Loads the module and opens the window. Returns nothing, with the reason in `error`, when the module cannot
// be loaded or no display can be opened.
std::unique_ptr<Device> loadWindowDevice(std::string& error);

// Shows `message` in a message window and returns once it is closed. False, with the reason in `error`, when
// the module cannot be loaded or no display can be opened.
bool showMessageWindow(const std::string& message, std::string& error);

}  // namespace manyfold
