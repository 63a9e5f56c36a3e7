/*
 * Plays a script of input against the program in virtual time. The moment calls fill one step
 * under construction and an input call completes and queues it, so at, when and after must come
 * before the keys they apply to. A wait for input then delivers the front step, or moves the clock
 * to the deadline and returns nothing, or gives up by throwing, which unwinds the program. Screen
 * conditions are tested against the screen last presented.
 */
#include "frontends/scripted/scripted_device.h"

#include <algorithm>
#include <utility>

namespace manyfold {

ScreenCondition shows(std::string text) {
  return [text = std::move(text)](const VirtualScreen& screen) {
    return screenText(screen).find(text) != std::string::npos;
  };
}

ScreenCondition showsAt(int row, int column, std::string text) {
  return [row, column, text = std::move(text)](const VirtualScreen& screen) {
    // Columns count from 1. Text that would run past the row's end compares unequal, even if its
    // beginning matches.
    return screen.rowText(row).compare(column - 1, text.size(), text) == 0;
  };
}

ScriptedDevice& ScriptedDevice::at(Ticks tick) {
  building_.tick = tick;
  return *this;
}

ScriptedDevice& ScriptedDevice::when(ScreenCondition condition, std::string description) {
  building_.condition = std::move(condition);
  building_.description = std::move(description);
  return *this;
}

ScriptedDevice& ScriptedDevice::after(Ticks delay) {
  building_.delay = delay;
  return *this;
}

ScriptedDevice& ScriptedDevice::addStep(std::vector<InputEvent> events) {
  building_.events = std::move(events);
  if (building_.description.empty()) {
    building_.description = building_.tick ? "tick " + std::to_string(*building_.tick) : "the next input wait";
  }
  steps_.push_back(std::move(building_));
  // The move leaves the old tick and delay in place, so without a fresh Step the next one would
  // inherit them.
  building_ = Step{};
  return *this;
}

ScriptedDevice& ScriptedDevice::type(std::string_view keys) {
  std::vector<InputEvent> events;
  for (char character : keys) events.push_back(InputEvent::of(characterKey(character)));
  return addStep(std::move(events));
}

// The first key keeps the step's moment; each of the others comes at the next wait for input after it.
ScriptedDevice& ScriptedDevice::typeKeyByKey(std::string_view keys) {
  for (char character : keys) addStep({InputEvent::of(characterKey(character))});
  return *this;
}

ScriptedDevice& ScriptedDevice::press(Key key) { return addStep({InputEvent::of(key)}); }
ScriptedDevice& ScriptedDevice::hold(Key key, int repeats, Ticks interval) {
  press(key);
  // Each repeat's delay runs from the first wait after the key before it, not from that key's own
  // tick.
  for (int repeat = 0; repeat < repeats; ++repeat) after(interval).press(repeatOf(key));
  return *this;
}

ScriptedDevice& ScriptedDevice::teacherKey() { return addStep({InputEvent::teacherKey()}); }
ScriptedDevice& ScriptedDevice::stopAtOnce() { return addStep({InputEvent::stopAtOnce()}); }
ScriptedDevice& ScriptedDevice::closeRequest() { return addStep({InputEvent::closeRequest()}); }

void ScriptedDevice::present(const VirtualScreen& screen) {
  screen_ = &screen;
  ++presentCount_;
  if (presentHook_) presentHook_(screen);
  if (!recordingFrames_) return;
  std::vector<std::string> rows;
  for (int row = 1; row <= kTextRows; ++row) rows.push_back(screen.rowText(row));
  frames_.push_back(std::move(rows));
}

// A step's moment: its tick, or the first wait at which the screen meets its condition; its delay runs
// from then.
bool ScriptedDevice::momentCame(Step& step) {
  // Once set, the due tick holds until delivery, so a text that vanishes during the delay neither
  // cancels the step nor restarts its delay.
  if (dueTick_) return true;
  if (step.tick) {
    dueTick_ = *step.tick + step.delay;
  } else if (!step.condition || (screen_ && step.condition(*screen_))) {
    dueTick_ = now_ + step.delay;
  }
  return dueTick_.has_value();
}

// One step at most per wait: a person types what a screen asks for once the program looks for it.
std::vector<InputEvent> ScriptedDevice::waitForInput(Ticks deadline) {
  if (steps_.empty()) {
    if (deadline == kNoDeadline || deadline - lastDelivery_ > idleLimit_) giveUp(nullptr);
    now_ = std::max(now_, deadline);
    return {};
  }
  Step& step = steps_.front();
  // The deadline wins a tie that lies ahead: with the clock at 100 and both at 110, this wait
  // returns empty at 110 and the next one delivers the step. A step already due comes even when
  // the deadline has passed.
  if (momentCame(step) && (*dueTick_ < deadline || *dueTick_ <= now_)) {
    now_ = std::max(now_, *dueTick_);
    lastDelivery_ = now_;
    std::vector<InputEvent> events = std::move(step.events);
    steps_.pop_front();
    dueTick_.reset();
    return events;
  }
  if (deadline == kNoDeadline || deadline - lastDelivery_ > idleLimit_) giveUp(&step);
  now_ = std::max(now_, deadline);
  return {};
}

void ScriptedDevice::giveUp(const Step* waiting) const {
  if (!waiting) throw ScriptFinished("the script has ended at tick " + std::to_string(now_));
  throw ScriptStuck("at tick " + std::to_string(now_) + " the program waits for input, but the next step waits for " +
                    waiting->description + "; the screen shows:\n" + (screen_ ? screenText(*screen_) : "nothing yet"));
}

std::string textFrom(const std::string& row, int column) {
  std::string text = row.substr(static_cast<std::size_t>(column - 1));
  // For an all-blank tail the search gives npos, and npos + 1 wraps to 0, so everything is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string screenText(const VirtualScreen& screen, int firstRow, int lastRow, bool dots) {
  std::string text;
  for (int row = firstRow; row <= lastRow; ++row) {
    for (char character : screen.rowText(row)) text += dots && character == ' ' ? "·" : std::string(1, character);
    text += '\n';
  }
  return text;
}

}  // namespace manyfold
