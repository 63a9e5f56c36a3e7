#pragma once
// What the program and its window module agree on: the module's file name and its two entry points: one
// opens the window and hands over the device, or gives nothing with the reason in `error`; the other shows a
// message window (a problem that stops the program before any lesson) and returns when it is closed.
#include <string>

#include "screen/device.h"

namespace manyfold {

inline constexpr const char* kWindowModuleFile = "manyfold-window.so";
inline constexpr const char* kWindowModuleEntry = "manyfold_open_window";
using WindowModuleEntry = Device* (*)(std::string& error);
inline constexpr const char* kMessageWindowEntry = "manyfold_show_message";
// False, with the reason in `error`, when no message window could be shown.
using MessageWindowEntry = bool (*)(const std::string& message, std::string& error);

}  // namespace manyfold
