#pragma once
// The front end of the tests: virtual time, and a script of what a person at the keyboard does. Each step
// of the script waits for its moment (a tick count, or something shown on the screen), then types its keys,
// presses the teacher key or closes the program. Ticks cost nothing, so a whole lesson runs in milliseconds.
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screen/device.h"

namespace manyfold {

// The script has run out while the program waits for input: the normal end of a scripted run.
struct ScriptFinished : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// A step's moment never came: the program waited for input that the step was never going to give.
struct ScriptStuck : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using ScreenCondition = std::function<bool(const VirtualScreen&)>;

// A clip the lesson asked to play, and the tick it asked at.
struct PlayedClip {
  Ticks tick = 0;
  ClipId clip;
  friend bool operator==(const PlayedClip&, const PlayedClip&) = default;
};

// Conditions for steps.
ScreenCondition shows(std::string text);                         // anywhere on the screen
ScreenCondition showsAt(int row, int column, std::string text);  // at that place

class ScriptedDevice : public Device {
 public:
  // The next step waits for this tick (0: the key is already waiting when the program starts).
  ScriptedDevice& at(Ticks tick);
  // The next step waits until the screen meets the condition when the program looks for input.
  ScriptedDevice& when(ScreenCondition condition, std::string description = "a condition");
  ScriptedDevice& when(const std::string& text) { return when(shows(text), "\"" + text + "\" shown"); }
  // The next step comes this many ticks after its moment.
  ScriptedDevice& after(Ticks delay);

  // Steps. Keys are characters ("\r" is ENTER, "\b" Backspace, "\x1b" Esc); a step without a moment comes at
  // the next time the program looks for input. The keys of one step come at once, so only the first 15 of
  // them find room to wait (as a flood typed ahead); typeKeyByKey types a longer text one key per wait.
  ScriptedDevice& type(std::string_view keys);
  ScriptedDevice& typeKeyByKey(std::string_view keys);
  ScriptedDevice& press(Key key);
  // A key held down: the press at the step's moment, then `repeats` automatic repeats, `interval` ticks apart.
  ScriptedDevice& hold(Key key, int repeats, Ticks interval);
  ScriptedDevice& teacherKey();
  // The teacher key from outside the keyboard (the page's Teacher button held).
  ScriptedDevice& stopAtOnce();
  ScriptedDevice& closeRequest();

  // The script gives up when this many ticks pass without a step (a marker walks for ever otherwise).
  void setIdleLimit(Ticks ticks) { idleLimit_ = ticks; }
  // Keep the text rows of every presented frame.
  void recordFrames() { recordingFrames_ = true; }
  // Calls `hook` with every presented frame while its damage is still there, as a real front end sees it.
  void onPresent(std::function<void(const VirtualScreen&)> hook) { presentHook_ = std::move(hook); }

  int bellCount() const { return bellCount_; }
  // Every change of the caps-lock notice, in order: true when it was shown, false when it went.
  const std::vector<bool>& capsLockNotices() const { return capsLockNotices_; }
  // Every call of showTypingInput, in order: true when the lesson began to read typed keys (a line, or a letter
  // it names), false when it stopped.
  const std::vector<bool>& typingInputs() const { return typingInputs_; }
  const std::vector<PlayedClip>& playedClips() const { return playedClips_; }
  int presentCount() const { return presentCount_; }
  const std::vector<std::vector<std::string>>& presentedFrames() const { return frames_; }
  bool scriptDone() const { return steps_.empty(); }

  void present(const VirtualScreen& screen) override;
  std::vector<InputEvent> waitForInput(Ticks deadline) override;
  Ticks now() override { return now_; }
  void ringBell() override { ++bellCount_; }
  void showCapsLockNotice(bool shown) override { capsLockNotices_.push_back(shown); }
  void showTypingInput(bool typing) override { typingInputs_.push_back(typing); }
  void playClip(ClipId clip) override { playedClips_.push_back({now_, clip}); }

 private:
  struct Step {
    std::optional<Ticks> tick;
    ScreenCondition condition;
    std::string description;
    Ticks delay = 0;
    std::vector<InputEvent> events;
  };
  ScriptedDevice& addStep(std::vector<InputEvent> events);
  bool momentCame(Step& step);
  [[noreturn]] void giveUp(const Step* waiting) const;

  std::deque<Step> steps_;  // in order; the front is next
  Step building_;
  std::optional<Ticks> dueTick_;  // when the next step's moment has come: the tick it is delivered at
  const VirtualScreen* screen_ = nullptr;
  Ticks now_ = 0;
  Ticks lastDelivery_ = 0;
  Ticks idleLimit_ = 100'000'000;
  int bellCount_ = 0;
  std::vector<bool> capsLockNotices_;
  std::vector<bool> typingInputs_;
  std::vector<PlayedClip> playedClips_;
  int presentCount_ = 0;
  bool recordingFrames_ = false;
  std::vector<std::vector<std::string>> frames_;
  std::function<void(const VirtualScreen&)> presentHook_;
};

// A row's text from a column on, with the trailing blanks removed.
std::string textFrom(const std::string& row, int column);

// The screen as text, one line per row from `firstRow` to `lastRow`; with `dots`, spaces show as "·".
std::string screenText(const VirtualScreen& screen, int firstRow = 1, int lastRow = 25, bool dots = false);

}  // namespace manyfold
