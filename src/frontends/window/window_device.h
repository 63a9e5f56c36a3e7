#pragma once
// The window front end (SDL2): the 320x200 picture in a real window, the bell as a real tone, and the
// recorded words.
#include <memory>
#include <string>

#include "screen/device.h"

namespace manyfold {

// Opens the window; destroying the device closes it. Returns nothing, with the reason in `error`, when no
// display can be opened.
std::unique_ptr<Device> openWindowDevice(std::string& error);

}  // namespace manyfold
