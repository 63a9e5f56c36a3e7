/*
 * Starts an X server as a child process and times how fast a program's window answers a key press.
 * The server reports its display number through a pipe, and each watcher then opens its own
 * connection to that display and finds its window by process id. From then on the watcher's waits
 * all go through one event loop, which takes a damage event, stamps its arrival and clears the
 * damage so that the next drawing is reported too. Timing a key combines this loop with snapshots
 * of the pixels taken before and after the press.
 */
#include "table/x_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

namespace manyfold::bench {

namespace {
// A window that goes away while it is looked at is not an error of the driver's.
int ignoreXErrors(Display* /*display*/, XErrorEvent* /*error*/) { return 0; }

std::string fileText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Reads the display number that Xvfb writes once it accepts connections.
std::string readDisplayNumber(int descriptor, Clock::time_point deadline) {
  std::string number;
  pollfd watched{descriptor, POLLIN, 0};
  // Reading byte by byte stops exactly at the newline, so "99\n" gives "99". A timeout, a failed
  // read and a closed pipe all give an empty string.
  while (number.empty() || number.back() != '\n') {
    if (poll(&watched, 1, millisecondsUntil(deadline)) <= 0) return "";
    char byte = 0;
    if (read(descriptor, &byte, 1) != 1) return "";
    number += byte;
  }
  number.pop_back();
  return number;
}

struct KeyStroke {
  KeySym symbol = NoSymbol;
  bool shifted = false;
};

// Both cases of a letter share the lower-case symbol: 'C' becomes XK_a + 2 with shift held. A
// character outside the listed ones throws.
KeyStroke keyStrokeFor(char key) {
  if (key == '\n') return {XK_Return};
  if (key == '\b') return {XK_BackSpace};
  if (key == ' ') return {XK_space};
  if (key >= 'a' && key <= 'z') return {static_cast<KeySym>(XK_a + (key - 'a'))};
  if (key >= 'A' && key <= 'Z') return {static_cast<KeySym>(XK_a + (key - 'A')), true};
  if (key >= '0' && key <= '9') return {static_cast<KeySym>(XK_0 + (key - '0'))};
  throw MeasurementFailed{std::string("no key for '") + key + "'"};
}
}  // namespace

VirtualDisplay::VirtualDisplay(const std::string& folder) {
  const auto xvfb = findOnPath("Xvfb");
  if (!xvfb) throw MeasurementFailed{"Xvfb is not installed (make setup installs it)"};
  int pipe[2];
  if (pipe2(pipe, O_CLOEXEC) != 0) throw MeasurementFailed{"no pipe for Xvfb"};
  const std::string log = folder + "/xvfb.log";
  Launch launch{
      .command = {*xvfb, "-displayfd", std::to_string(pipe[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
      .folder = folder,
      .logFile = log,
      .inheritedDescriptor = pipe[1]};
  try {
    server_ = std::make_unique<ChildProcess>(launch);
  } catch (const MeasurementFailed&) {
    // The pipe ends are plain descriptors without an owner, so this path has to close both before
    // passing the failure on.
    close(pipe[0]);
    close(pipe[1]);
    throw;
  }
  // With the driver's own copy of the write end closed, a server that dies early ends the pipe,
  // and the read returns at once instead of waiting out its 15 seconds.
  close(pipe[1]);
  const std::string number = readDisplayNumber(pipe[0], Clock::now() + std::chrono::seconds(15));
  close(pipe[0]);
  if (number.empty()) throw MeasurementFailed{"Xvfb did not start: " + fileText(log)};
  name_ = ":" + number;
}

// What one watcher holds on the X server. Zero or null marks what was not obtained yet, so the
// destructor also works when the watcher's constructor throws halfway. The damage object goes
// first, because destroying it needs the open display.
struct WindowWatch::Connection {
  Display* display = nullptr;
  Window window = 0;
  Damage damage = 0;
  int damageEvent = 0;
  Clock::time_point lastDrawing;

  ~Connection() {
    if (damage != 0) XDamageDestroy(display, damage);
    if (display != nullptr) XCloseDisplay(display);
  }

  // The process id a window was marked with, or 0.
  pid_t processOf(Window candidate) const {
    const Atom property = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* value = nullptr;
    pid_t pid = 0;
    if (XGetWindowProperty(display, candidate, property, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &value) == Success &&
        value != nullptr) {
      // Xlib hands back format 32 items as longs, even where a long has 64 bits, hence the cast to
      // unsigned long rather than to a 32-bit type.
      if (items == 1 && format == 32) pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(value));
      XFree(value);
    }
    return pid;
  }

  // A shown top-level window of process `pid`, or 0.
  Window shownWindowOf(pid_t pid) const {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) return 0;
    // Only direct children of the root are searched, from the bottom of the stack up, and the
    // first viewable match wins. A child that vanishes meanwhile fails one of the checks and is
    // passed over.
    for (unsigned int index = 0; index < count && found == 0; ++index) {
      XWindowAttributes attributes{};
      if (processOf(children[index]) == pid && XGetWindowAttributes(display, children[index], &attributes) != 0 &&
          attributes.map_state == IsViewable) {
        found = children[index];
      }
    }
    if (children != nullptr) XFree(children);
    return found;
  }
};

WindowWatch::WindowWatch(const std::string& display, pid_t pid, Duration limit) : x_(std::make_unique<Connection>()) {
  // The handler applies to the whole process. Xlib's default one would end the driver on the first
  // error, for instance when a listed window has just closed.
  XSetErrorHandler(ignoreXErrors);
  x_->display = XOpenDisplay(display.c_str());
  if (x_->display == nullptr) throw MeasurementFailed{"cannot connect to the X server " + display};
  int damageError = 0;
  if (!XDamageQueryExtension(x_->display, &x_->damageEvent, &damageError)) {
    throw MeasurementFailed{"the X server has no DAMAGE extension"};
  }
  const Clock::time_point deadline = Clock::now() + limit;
  while ((x_->window = x_->shownWindowOf(pid)) == 0) {
    if (Clock::now() >= deadline) throw MeasurementFailed{"no window of the program was shown in time"};
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  XWindowAttributes attributes{};
  XGetWindowAttributes(x_->display, x_->window, &attributes);
  width_ = attributes.width;
  height_ = attributes.height;
  // This report level sends one event when the damage goes from empty to non-empty, then stays
  // silent until the damage is subtracted.
  x_->damage = XDamageCreate(x_->display, x_->window, XDamageReportNonEmpty);
  XSetInputFocus(x_->display, x_->window, RevertToPointerRoot, CurrentTime);
  XSync(x_->display, False);
}

WindowWatch::~WindowWatch() = default;

void WindowWatch::bringToFront() {
  XRaiseWindow(x_->display, x_->window);
  XSetInputFocus(x_->display, x_->window, RevertToPointerRoot, CurrentTime);
  XSync(x_->display, False);
}

void WindowWatch::pressKey(char key) {
  const KeyStroke stroke = keyStrokeFor(key);
  const KeyCode code = XKeysymToKeycode(x_->display, stroke.symbol);
  const KeyCode shift = XKeysymToKeycode(x_->display, XK_Shift_L);
  // Checked before the first fake event, so a missing key cannot leave shift held down.
  if (code == 0 || shift == 0) throw MeasurementFailed{"the X server's keyboard has no key for a letter"};
  if (stroke.shifted) XTestFakeKeyEvent(x_->display, shift, True, CurrentTime);
  XTestFakeKeyEvent(x_->display, code, True, CurrentTime);
  XTestFakeKeyEvent(x_->display, code, False, CurrentTime);
  if (stroke.shifted) XTestFakeKeyEvent(x_->display, shift, False, CurrentTime);
  XFlush(x_->display);
}

// The pause follows the last key as well: 13 keys at 50 ms take at least 650 ms.
void WindowWatch::type(std::string_view text, Duration between) {
  for (const char key : text) {
    pressKey(key);
    std::this_thread::sleep_for(between);
  }
}

bool WindowWatch::nextDrawing(Clock::time_point deadline) {
  while (true) {
    // Xlib may already have read events into its own queue, where poll on the socket cannot see
    // them, so the queue is emptied before each wait. Events other than damage are dropped.
    while (XPending(x_->display) > 0) {
      XEvent event;
      XNextEvent(x_->display, &event);
      if (event.type == x_->damageEvent + XDamageNotify) {
        x_->lastDrawing = Clock::now();
        // Clears the whole damaged region; without this no later drawing would be reported.
        XDamageSubtract(x_->display, x_->damage, None, None);
        return true;
      }
    }
    pollfd watched{ConnectionNumber(x_->display), POLLIN, 0};
    if (poll(&watched, 1, millisecondsUntil(deadline)) <= 0) return false;
  }
}

void WindowWatch::waitUntilQuiet(Duration quiet, Duration limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  // Each drawing restarts the quiet period. With 300 ms of quiet and a 5 s limit, a window drawn
  // on every 200 ms is waited for until the limit, and the call then returns without an error.
  while (Clock::now() < deadline && nextDrawing(std::min(deadline, Clock::now() + quiet))) {
  }
}

void WindowWatch::waitForDrawing(std::string_view what, Duration limit) {
  // Takes the drawings that have already arrived, so that only a later one can end the wait below.
  while (nextDrawing(Clock::now())) {
  }
  if (!nextDrawing(Clock::now() + limit)) throw MeasurementFailed{"the window did not show " + std::string(what)};
}

std::vector<char> WindowWatch::pixels() {
  XImage* image = XGetImage(x_->display, x_->window, 0, 0, static_cast<unsigned>(width_),
                            static_cast<unsigned>(height_), AllPlanes, ZPixmap);
  if (image == nullptr) throw MeasurementFailed{"cannot read the window's pixels"};
  // The copy covers whole rows including their padding, which is enough for comparing two
  // snapshots of the same window.
  std::vector<char> bytes(image->data, image->data + static_cast<std::ptrdiff_t>(image->bytes_per_line) * height_);
  XDestroyImage(image);
  return bytes;
}

Duration WindowWatch::timeToChangedPixels(char key, Duration limit) {
  waitUntilQuiet(std::chrono::milliseconds(30), std::chrono::seconds(1));
  const std::vector<char> before = pixels();
  while (nextDrawing(Clock::now())) {
  }  // drawings already made are in `before`
  // The clock starts before the key is sent, so the sending counts towards the answer. The limit
  // also runs from here, not from each drawing.
  const Clock::time_point pressed = Clock::now();
  pressKey(key);
  while (nextDrawing(pressed + limit)) {
    // A drawing may repeat the same picture; only changed pixels answer the key.
    if (pixels() != before) return x_->lastDrawing - pressed;
  }
  throw MeasurementFailed{"the window did not change after a key in time"};
}

}  // namespace manyfold::bench
