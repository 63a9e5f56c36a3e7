#pragma once
// What the program and its window module agree on: the module's file name and its one entry point, which
// opens the window and hands over the device, or gives nothing with the reason in `error`.
#include <string>

#include "screen/device.h"

namespace manyfold {

inline constexpr const char* kWindowModuleFile = "manyfold-window.so";
inline constexpr const char* kWindowModuleEntry = "manyfold_open_window";
using WindowModuleEntry = Device* (*)(std::string& error);

}  // namespace manyfold
