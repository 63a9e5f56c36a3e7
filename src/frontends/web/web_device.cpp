// The browser front end's side in C++: frames to the canvas, the page's queue of keys to input events,
// the bell's samples to Web Audio. Each call below is one step of the page's script (page.js), which
// shows what it is given and queues the keys it is given; nothing here decides anything about the lesson.
#include "frontends/web/web_device.h"

#include <emscripten.h>

#include <span>
#include <string>

#include "frontends/shared/bell_tone.h"
#include "frontends/shared/picture_geometry.h"
#include "frontends/shared/screen_picture.h"
#include "frontends/web/web_keys.h"

// clang-format off
// The picture's rows from `firstRow` on, `rowCount` of them, change; the text rows go with them.
EM_JS(void, showPageScreen, (const void* rgba, int byteCount, int firstRow, int rowCount, const char* text), {
  Module.page.showScreen(HEAPU8.subarray(rgba, rgba + byteCount), firstRow, rowCount, UTF8ToString(text));
});
EM_JS(void, placePageScreen, (int x, int y, int width, int height), {
  Module.page.placeScreen(x, y, width, height);
});
EM_JS(int, pageKeysWaiting, (), { return Module.page.keysWaiting(); });
EM_JS(int, takePageKey, (), { return Module.page.takeKey(); });
// Resolves at the next key, or after `milliseconds` (never when it is negative).
EM_ASYNC_JS(void, sleepUntilPageKey, (int milliseconds), { await Module.page.nextKey(milliseconds); });
EM_JS(int, pageSoundRate, (), { return Module.page.soundRate(); });
EM_JS(void, playPageSound, (const std::int16_t* samples, int count), {
  Module.page.playSound(HEAP16.subarray(samples >> 1, (samples >> 1) + count));
});
EM_JS(void, setPageLeaveQuestion, (int ask), { Module.page.askBeforeLeaving(ask !== 0); });
EM_JS(void, showPageCapsLockNotice, (int shown), { Module.page.showCapsLockNotice(shown !== 0); });
// clang-format on

// The page calls these two while the lesson sleeps; neither waits.
extern "C" EMSCRIPTEN_KEEPALIVE int manyfoldPageKey(const char* key, int modifiers) {
  return manyfold::pageKeyCode(manyfold::meaningOfPageKey(key, modifiers));
}

// The input code of a stop at once, which the page queues for the Teacher button and the teacher's stop.
extern "C" EMSCRIPTEN_KEEPALIVE int manyfoldStopAtOnceCode() {
  return manyfold::pageKeyCode({manyfold::InputEvent::stopAtOnce(), true});
}

// The page's drawing area in real pixels; the picture is placed in it as the window places it.
extern "C" EMSCRIPTEN_KEEPALIVE void manyfoldPlaceScreen(int width, int height) {
  const manyfold::PictureArea area = manyfold::pictureArea(width, height, manyfold::PixelShape::Classic);
  placePageScreen(area.x, area.y, area.width, area.height);
}

namespace manyfold {

// Only the rows of pixels that changed since the last frame are converted and drawn again. While a line is
// typed, the underline stands steady in the cell where the next letter goes.
void WebDevice::present(const VirtualScreen& screen) {
  if (shownVersion_ == screen.version()) return;
  shownVersion_ = screen.version();
  picture_.update(screen, screen.damage().pixelRows);
  picture_.showUnderline(screen.inputCursor());
  const std::vector<RowRun> changed = picture_.takeChangedRuns();
  if (changed.empty()) return;
  const int firstRow = changed.front().first;
  const int rowCount = changed.back().first + changed.back().count - firstRow;
  // The text rows go with the picture: they are the canvas's content for screen readers.
  std::string text;
  for (int row = 1; row <= kTextRows; ++row) text += screen.rowText(row) + '\n';
  const std::span<const std::byte> rgba = picture_.bytes();
  showPageScreen(rgba.data(), static_cast<int>(rgba.size()), firstRow, rowCount, text.c_str());
}

std::vector<InputEvent> WebDevice::waitForInput(Ticks deadline) {
  updateLeaveQuestion();
  const auto wait = clock_.timeUntil(deadline);
  if ((!wait || wait->count() > 0) && pageKeysWaiting() == 0) sleepUntilPageKey(millisecondsCovering(wait));
  std::vector<InputEvent> events;
  for (int code = takePageKey(); code > 0; code = takePageKey()) events.push_back(inputOfPageKeyCode(code));
  return events;
}

void WebDevice::updateLeaveQuestion() {
  const bool ask = unsaved_ && unsaved_();
  if (askingBeforeLeaving_ == ask) return;
  setPageLeaveQuestion(ask ? 1 : 0);
  askingBeforeLeaving_ = ask;
}

// The page has a sound rate once the first key has let it start its sound; before that, and on a machine
// without sound, the bell stays silent.
void WebDevice::ringBell() {
  const int rate = pageSoundRate();
  if (rate <= 0) return;
  if (rate != bellSampleRate_) {
    bellSamples_ = bellSamples(rate);
    bellSampleRate_ = rate;
  }
  playPageSound(bellSamples_.data(), static_cast<int>(bellSamples_.size()));
}

// Beside the screen on the page.
void WebDevice::showCapsLockNotice(bool shown) { showPageCapsLockNotice(shown ? 1 : 0); }

}  // namespace manyfold
