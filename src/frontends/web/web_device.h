#pragma once
// The browser front end: the 320x200 picture on the page's canvas with its rows read out for screen readers,
// the page's keys, the bell and the recorded words through Web Audio, the on-page keyboard while typed keys
// are read, and waits that hand the browser its thread back until the deadline or the next key.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "frontends/shared/screen_picture.h"
#include "frontends/shared/screen_reading.h"
#include "frontends/shared/tick_clock.h"
#include "screen/device.h"

namespace manyfold {

class WebDevice final : public Device {
 public:
  // While `unsaved` holds, leaving or reloading the page asks the browser's "leave this page?" first.
  void askBeforeLeavingWhile(std::function<bool()> unsaved) { unsaved_ = std::move(unsaved); }

  void present(const VirtualScreen& screen) override;
  std::vector<InputEvent> waitForInput(Ticks deadline) override;
  Ticks now() override { return clock_.now(); }
  void ringBell() override;
  void showCapsLockNotice(bool shown) override;
  void showTypingInput(bool typing) override;
  void playClip(ClipId clip) override;

 private:
  void updateLeaveQuestion();

  TickClock clock_;
  ScreenPicture picture_{PixelOrder::RgbaBytes};
  ScreenReading reading_;
  std::optional<std::uint64_t> shownVersion_;
  std::vector<std::int16_t> bellSamples_;
  int bellSampleRate_ = 0;
  std::function<bool()> unsaved_;
  std::optional<bool> askingBeforeLeaving_;
};

}  // namespace manyfold
