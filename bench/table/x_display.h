#pragma once
// The window figures' view of a program under Xvfb: an X server started for the table, the program's window
// found by its process id, keys pressed through XTest, and the time from a key to the first change of the
// window's pixels, seen through XDamage and confirmed by reading the window back.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "table/child_process.h"

namespace manyfold::bench {

// Xvfb on a display number it picks itself, with one 1280x1024 screen.
class VirtualDisplay {
 public:
  explicit VirtualDisplay(const std::string& folder);
  // "DISPLAY=:n", for the programs that open a window on it.
  std::string setting() const { return "DISPLAY=" + name_; }
  const std::string& name() const { return name_; }

 private:
  std::unique_ptr<ChildProcess> server_;
  std::string name_;
};

class WindowWatch {
 public:
  // Waits up to `limit` for a shown window of process `pid`, gives it the keyboard and watches its drawing.
  WindowWatch(const std::string& display, pid_t pid, Duration limit);
  WindowWatch(const WindowWatch&) = delete;
  WindowWatch& operator=(const WindowWatch&) = delete;
  ~WindowWatch();

  int width() const { return width_; }
  int height() const { return height_; }

  // Raises the window above the others and gives it the keyboard.
  void bringToFront();

  // Presses and releases the keys of `text` (letters, digits, space, '\n' for Enter, '\b' for Backspace),
  // with a pause after each.
  void type(std::string_view text, Duration between = std::chrono::milliseconds(20));
  // Waits until the window was not drawn on for `quiet`, for at most `limit`.
  void waitUntilQuiet(Duration quiet, Duration limit);
  // Waits up to `limit` for the window to be drawn on after this call; `what` names what is awaited.
  void waitForDrawing(std::string_view what, Duration limit);
  // Presses `key` and returns the time until the first drawing that changed the window's pixels.
  Duration timeToChangedPixels(char key, Duration limit);

 private:
  struct Connection;
  void pressKey(char key);
  // Waits for the window's next drawing until `deadline`; false if none came.
  bool nextDrawing(Clock::time_point deadline);
  std::vector<char> pixels();

  std::unique_ptr<Connection> x_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace manyfold::bench
