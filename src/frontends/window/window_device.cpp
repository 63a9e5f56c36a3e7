#include "frontends/window/window_device.h"

namespace manyfold {

std::unique_ptr<Device> openWindowDevice(std::string& error) {
  error = "the window front end is not built yet";
  return nullptr;
}

}  // namespace manyfold
