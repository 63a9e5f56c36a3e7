// The browser front end's side in C++: frames to the canvas, the page's queue of keys to input events,
// the bell's samples and the clips to Web Audio. Each call below is one step of the page's script (page.js), which
// shows what it is given and queues the keys it is given; nothing here decides anything about the lesson.
#include "frontends/web/web_device.h"

#include <emscripten.h>

#include <span>
#include <string>

#include "frontends/shared/bell_tone.h"
#include "frontends/shared/picture_geometry.h"
#include "frontends/shared/screen_picture.h"
#include "frontends/shared/screen_reading.h"
#include "frontends/web/web_keys.h"

// clang-format off
// The picture's rows from `firstRow` on, `rowCount` of them (maybe none), change; the text rows, the rows as a
// screen reader reads them and what it is to say go with them.
EM_JS(void, showPageScreen, (const void* rgba, int byteCount, int firstRow, int rowCount, const char* text,
                             const char* readableRows, const char* announcement), {
  Module.page.showScreen(HEAPU8.subarray(rgba, rgba + byteCount), firstRow, rowCount, UTF8ToString(text),
                         UTF8ToString(readableRows), UTF8ToString(announcement));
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
EM_JS(void, playPageClip, (int index), { Module.page.playClip(index); });
EM_JS(void, setPageLeaveQuestion, (int ask), { Module.page.askBeforeLeaving(ask !== 0); });
EM_JS(void, showPageCapsLockNotice, (int shown), { Module.page.showCapsLockNotice(shown !== 0); });
EM_JS(void, showPageTypingInput, (int typing), { Module.page.showTypingInput(typing !== 0); });
// clang-format on

// The page calls these while the lesson sleeps; none waits.
extern "C" EMSCRIPTEN_KEEPALIVE int manyfoldPageKey(const char* key, int modifiers) {
  return manyfold::pageKeyCode(manyfold::meaningOfPageKey(key, modifiers));
}

// The Teacher button held: the queue's code of a stop at once.
extern "C" EMSCRIPTEN_KEEPALIVE int manyfoldStopAtOnce() {
  return manyfold::pageKeyCode({manyfold::InputEvent::stopAtOnce(), true});
}

// The page's drawing area in real pixels; the picture is placed in it as the window places it.
extern "C" EMSCRIPTEN_KEEPALIVE void manyfoldPlaceScreen(int width, int height) {
  const manyfold::PictureArea area = manyfold::pictureArea(width, height, manyfold::PixelShape::Classic);
  placePageScreen(area.x, area.y, area.width, area.height);
}

namespace manyfold {

// Only the rows of pixels that changed since the last frame are converted and drawn again. While a line is
// typed, the underline stands steady in the cell where the next letter goes. Every frame is read out, even
// one that changed no pixel, so that nothing to be said waits for the next.
void WebDevice::present(const VirtualScreen& screen) {
  if (shownVersion_ == screen.version()) return;
  shownVersion_ = screen.version();
  picture_.update(screen, screen.damage().pixelRows);
  picture_.showUnderline(screen.inputCursor());
  const std::vector<RowRun> changed = picture_.takeChangedRuns();
  const ScreenReadout readout = reading_.follow(screen);
  if (changed.empty() && readout.announcement.empty()) return;
  const int firstRow = changed.empty() ? 0 : changed.front().first;
  const int rowCount = changed.empty() ? 0 : changed.back().first + changed.back().count - firstRow;
  std::string text;
  std::string readableRows;
  for (int row = 1; row <= kTextRows; ++row) {
    text += screen.rowText(row) + '\n';
    readableRows += readout.rows.at(static_cast<std::size_t>(row - 1)) + (row < kTextRows ? "\n" : "");
  }
  const std::span<const std::byte> rgba = picture_.bytes();
  showPageScreen(rgba.data(), static_cast<int>(rgba.size()), firstRow, rowCount, text.c_str(), readableRows.c_str(),
                 readout.announcement.c_str());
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

// The page plays the clip of the bundle it loaded, once it may make sound.
void WebDevice::playClip(ClipId clip) { playPageClip(clipIndex(clip)); }

// Beside the screen on the page.
void WebDevice::showCapsLockNotice(bool shown) { showPageCapsLockNotice(shown ? 1 : 0); }

void WebDevice::showTypingInput(bool typing) { showPageTypingInput(typing ? 1 : 0); }

}  // namespace manyfold
