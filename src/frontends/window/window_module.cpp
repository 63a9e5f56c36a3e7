// The window module's entry points: the only symbols the module shows to the program that loads it.
#include "frontends/window/window_module.h"

#include <SDL.h>

#include <type_traits>

#include "frontends/window/window_device.h"

extern "C" __attribute__((visibility("default"))) manyfold::Device* manyfold_open_window(std::string& error) {
  return manyfold::openWindowDevice(error).release();
}

static_assert(std::is_same_v<decltype(&manyfold_open_window), manyfold::WindowModuleEntry>,
              "the entry point has the type the program calls it by");

// SDL's message box may be shown before SDL is started, and needs nothing else of the window.
extern "C" __attribute__((visibility("default"))) bool manyfold_show_message(const std::string& message,
                                                                             std::string& error) {
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Manyfold", message.c_str(), nullptr) == 0) return true;
  error = SDL_GetError();
  return false;
}

static_assert(std::is_same_v<decltype(&manyfold_show_message), manyfold::MessageWindowEntry>,
              "the message entry point has the type the program calls it by");
