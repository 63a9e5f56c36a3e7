#pragma once
// Losing the window or its display from outside: the window destroyed by another program, the X server ended,
// the connection cut by a window manager that kills the window. Xlib's own handlers would end the program on
// the spot and lose the lesson; these note the loss instead, so that the window closes the lesson as closing
// the window does.
#include <SDL.h>

#include <string_view>

struct SDL_SysWMmsg;

namespace manyfold {

enum class Lost { Nothing, Window, Display };

class DisplayLossWatch {
 public:
  DisplayLossWatch() = default;
  // Gives Xlib's error handlers back, unless the display was lost: Xlib may still call them then.
  ~DisplayLossWatch();
  DisplayLossWatch(const DisplayLossWatch&) = delete;
  DisplayLossWatch& operator=(const DisplayLossWatch&) = delete;

  // Watches the window when SDL shows it on an X display, and returns the connection's descriptor to wait
  // on; -1 on another kind of display, where nothing is ever lost here.
  int watch(SDL_Window* window);
  // A message of SDL_SYSWMEVENT: the window's destruction is one.
  void notice(const SDL_SysWMmsg& message);
  Lost lost() const;
};

// What the error stream is told.
std::string_view lossReport(Lost lost);

}  // namespace manyfold
