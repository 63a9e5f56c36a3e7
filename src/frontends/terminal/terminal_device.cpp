#include "frontends/terminal/terminal_device.h"

namespace manyfold {

std::unique_ptr<Device> openTerminalDevice(std::string& error) {
  error = "the terminal front end is not built yet";
  return nullptr;
}

}  // namespace manyfold
