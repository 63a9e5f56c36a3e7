#pragma once
// The terminal front end (ncurses): the 40x25 screen as character cells, centred in the terminal.
#include <memory>
#include <string>

#include "screen/device.h"

namespace manyfold {

// Takes over the terminal; destroying the device gives the terminal back as it was. Returns nothing, with
// the reason in `error`, when there is no terminal to run in.
std::unique_ptr<Device> openTerminalDevice(std::string& error);

}  // namespace manyfold
