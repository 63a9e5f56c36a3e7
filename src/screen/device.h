#pragma once
// The one seam between the core and a front end (window, terminal or the scripted one of the tests).
// A front end shows frames, turns its own events into input events, rings the bell, plays the recorded
// words and counts ticks; it decides nothing about the lesson.
#include <vector>

#include "screen/keys.h"
#include "screen/spoken_clip.h"
#include "screen/ticks.h"
#include "screen/virtual_screen.h"

namespace manyfold {

class Device {
 public:
  virtual ~Device() = default;
  // Called before every wait whenever the screen changed: show it as it is now.
  virtual void present(const VirtualScreen& screen) = 0;
  // Waits, without spinning, until the tick count reaches `deadline` or input arrives, and returns the input
  // that came (maybe none). A deadline at or before now() only collects what is already there.
  virtual std::vector<InputEvent> waitForInput(Ticks deadline) = 0;
  // Ticks since the front end started; never goes back.
  virtual Ticks now() = 0;
  // Sounds the bell (an 800 Hz tone of about a quarter second) without waiting for it.
  virtual void ringBell() = 0;
  // Shows (true) or takes away (false) a notice outside the lesson's screen that caps lock is off and the
  // answers are in capitals. Called only when it changes; a front end without a place for it shows nothing.
  virtual void showCapsLockNotice(bool /*shown*/) {}
  // Called with true when the lesson begins to read typed keys (a line, or the one letter a screen asks for,
  // as "S" at the title) and with false when it stops (ENTER, the letter, or a stop): a front end with an
  // on-page keyboard shows it only then. Called only when it changes; the default does nothing.
  virtual void showTypingInput(bool /*typing*/) {}
  // Plays the recorded clip without waiting for it; a clip still playing stops first. Called only when the
  // teacher has chosen speech; a front end without sound (the terminal) stays silent.
  virtual void playClip(ClipId /*clip*/) {}
};

}  // namespace manyfold
