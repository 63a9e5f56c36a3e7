// The window module's entry point: the only symbol the module shows to the program that loads it.
#include "frontends/window/window_module.h"

#include <type_traits>

#include "frontends/window/window_device.h"

extern "C" __attribute__((visibility("default"))) manyfold::Device* manyfold_open_window(std::string& error) {
  return manyfold::openWindowDevice(error).release();
}

static_assert(std::is_same_v<decltype(&manyfold_open_window), manyfold::WindowModuleEntry>,
              "the entry point has the type the program calls it by");
