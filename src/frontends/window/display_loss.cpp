// Xlib's three handlers for the window's X display: protocol errors about the window (requests that met it
// destroyed, read before its destruction is seen) and all errors after a loss are ignored, other protocol
// errors go to the handler that was there before; a broken connection
// (the IO error and its exit handler) returns into Xlib instead of ending the program. They call nothing of SDL:
// SDL would wake itself through a second connection to the same display, whose own exit handler is Xlib's.
// Xlib calls these from
// whichever thread meets the error and gives them no room for our own data, so, as for a signal handler, what
// they note is a small static record.
#include "frontends/window/display_loss.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>

namespace manyfold {

namespace {

struct XlibRecord {
  std::atomic<Lost> lost{Lost::Nothing};
  std::atomic<::Window> window{0};
  XErrorHandler previousErrorHandler = nullptr;
  XIOErrorHandler previousIoErrorHandler = nullptr;
  bool watching = false;
};
XlibRecord xlibRecord;

void noteLoss(Lost lost) {
  Lost before = xlibRecord.lost.load();
  while (before < lost && !xlibRecord.lost.compare_exchange_weak(before, lost)) {
  }
}

int onProtocolError(Display* display, XErrorEvent* error) {
  if (xlibRecord.lost.load() != Lost::Nothing || error->resourceid == xlibRecord.window.load()) return 0;
  return xlibRecord.previousErrorHandler != nullptr ? xlibRecord.previousErrorHandler(display, error) : 0;
}

int onConnectionLost(Display* /*display*/) {
  noteLoss(Lost::Display);
  return 0;
}

void onConnectionLostExit(Display* /*display*/, void* /*data*/) { noteLoss(Lost::Display); }

}  // namespace

int DisplayLossWatch::watch(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return -1;
  xlibRecord.window = info.info.x11.window;
  xlibRecord.previousErrorHandler = XSetErrorHandler(onProtocolError);
  xlibRecord.previousIoErrorHandler = XSetIOErrorHandler(onConnectionLost);
  XSetIOErrorExitHandler(info.info.x11.display, onConnectionLostExit, nullptr);
  xlibRecord.watching = true;
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return ConnectionNumber(info.info.x11.display);
}

DisplayLossWatch::~DisplayLossWatch() {
  if (!xlibRecord.watching || lost() != Lost::Nothing) return;
  XSetErrorHandler(xlibRecord.previousErrorHandler);
  XSetIOErrorHandler(xlibRecord.previousIoErrorHandler);
  xlibRecord.watching = false;
}

void DisplayLossWatch::notice(const SDL_SysWMmsg& message) {
  if (message.subsystem != SDL_SYSWM_X11) return;
  const XEvent& event = message.msg.x11.event;
  if (event.type == DestroyNotify && event.xdestroywindow.window == xlibRecord.window.load()) noteLoss(Lost::Window);
}

Lost DisplayLossWatch::lost() const { return xlibRecord.lost.load(); }

std::string_view lossReport(Lost lost) {
  switch (lost) {
    case Lost::Window: return "the window was destroyed from outside; the lesson is closed as if it were closed";
    case Lost::Display:
      return "the connection to the display was lost; the lesson is closed as if the window were closed";
    case Lost::Nothing: break;
  }
  return "";
}

}  // namespace manyfold
