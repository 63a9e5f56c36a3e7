// The window front end: the core's 320x200 picture in an SDL2 window, sharp and letterboxed, uploading only the
// rows that changed; the keyboard through the desktop's text input and one table of scan codes; the blinking
// underline while a line is typed; the bell as a real tone, and the recorded words. Closing the window, a close signal,
// or losing the window or the display from outside is a request to close, which the lesson answers by saving what is
// unsaved.
#include "frontends/window/window_device.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <vector>

#include "frontends/shared/picture_geometry.h"
#include "frontends/shared/screen_picture.h"
#include "frontends/shared/tick_clock.h"
#include "frontends/window/close_signals.h"
#include "frontends/window/cursor_blink.h"
#include "frontends/window/display_loss.h"
#include "frontends/window/display_wait.h"
#include "frontends/window/spoken_clips.h"
#include "frontends/window/window_icon.h"
#include "frontends/window/window_keys.h"
#include "frontends/window/window_sound.h"

namespace manyfold {

namespace {

using Clock = std::chrono::steady_clock;

// The way out, where a student or a teacher at a lab machine sees it from the first screen on, outside the
// lesson's own picture.
constexpr const char* kWindowTitle = "Manyfold - to leave: F10, then 1 and ENTER";
constexpr const char* kCapsLockTitle = "Manyfold - CAPS LOCK IS OFF: THE ANSWERS ARE IN CAPITALS";
constexpr int kIconScale = 2;  // 96 by 96 real pixels
constexpr int kRowPitch = kScreenWidth * static_cast<int>(sizeof(std::uint32_t));
// SDL waits in whole milliseconds, up to an int's worth; longer waits are taken in turns.
constexpr std::chrono::milliseconds kLongestSdlWait = std::chrono::hours(1);

struct SdlDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
  void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
template <typename Object>
using SdlPointer = std::unique_ptr<Object, SdlDeleter>;

std::string sdlError(const char* what) { return std::string(what) + " (" + SDL_GetError() + ")"; }

// SDL itself: started for the window, stopped after everything made with it is gone.
class SdlVideo {
 public:
  SdlVideo() = default;
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
  ~SdlVideo() {
    if (started_) SDL_Quit();
  }

  bool start(std::string& error) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the close signals are taken by CloseSignals
    // Only a desktop's display will do: SDL would otherwise settle for an invisible offscreen window. The
    // SDL_VIDEODRIVER environment variable still wins over this. Without a runtime folder there is no Wayland
    // session, and asking for one only prints a complaint before the terminal takes over.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, std::getenv("XDG_RUNTIME_DIR") != nullptr ? "x11,wayland" : "x11");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      error = sdlError("no display to open a window on") + "; --terminal runs the lesson in this terminal";
      return false;
    }
    started_ = true;
    return true;
  }

  // With its display gone SDL cannot be stopped safely; the process ends soon after.
  void abandon() { started_ = false; }

 private:
  bool started_ = false;
};

class WindowDevice final : public Device {
 public:
  WindowDevice() = default;
  WindowDevice(const WindowDevice&) = delete;
  WindowDevice& operator=(const WindowDevice&) = delete;
  ~WindowDevice() override;

  bool open(std::string& error);

  void present(const VirtualScreen& screen) override;
  std::vector<InputEvent> waitForInput(Ticks deadline) override;
  Ticks now() override { return clock_.now(); }
  void ringBell() override { sound_.ring(Clock::now()); }
  void showCapsLockNotice(bool shown) override;
  void playClip(ClipId clip) override;

 private:
  bool createWindow(std::string& error);
  bool createRenderer(std::string& error);
  void setIcon();
  Clock::time_point nextWake(Clock::time_point deadline) const;
  bool nextEvent(SDL_Event& event, Clock::time_point wake);
  void handle(const SDL_Event& event, std::vector<InputEvent>& events);
  void handleKeyDown(const SDL_KeyboardEvent& key, std::vector<InputEvent>& events);
  void carryOut(WindowAction action);
  void blink();
  void showChanges();
  void draw();
  bool closeForLoss(std::vector<InputEvent>& events);

  // In this order: the signals are blocked before SDL starts its threads, and given back after SDL stopped;
  // Xlib's handlers are given back before SDL closes the display; the watcher's wake-up outlives the watcher.
  CloseSignals signals_;
  SdlVideo video_;
  DisplayLossWatch loss_;
  DisplayWait wait_;
  SdlPointer<SDL_Window> window_;
  SdlPointer<SDL_Renderer> renderer_;
  SdlPointer<SDL_Texture> texture_;
  WindowSound sound_;
  std::optional<SpokenClips> clips_;  // read at the first clip asked for

  ScreenPicture picture_{PixelOrder::Argb};
  CursorBlink blink_;
  PixelShape shape_ = PixelShape::Classic;
  bool redrawWanted_ = false;
  bool lossReported_ = false;
  bool lastKeyDownRepeated_ = false;  // what the text input that follows a key going down takes
  int closeRequests_ = 0;
  TickClock clock_;
};

// The watcher pushes events into SDL, so it stops before SDL does. What was made on a lost display is left
// alone: freeing it would talk to a display that is not there.
WindowDevice::~WindowDevice() {
  signals_.stopWatching();
  if (loss_.lost() == Lost::Nothing) return;
  static_cast<void>(texture_.release());
  static_cast<void>(renderer_.release());
  static_cast<void>(window_.release());
  video_.abandon();
}

bool WindowDevice::open(std::string& error) {
  lowerTimerSlack();
  if (!video_.start(error) || !createWindow(error) || !createRenderer(error)) return false;
  wait_.watch(loss_.watch(window_.get()));
  setIcon();
  SDL_StartTextInput();
  signals_.watch([this] {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    wait_.wakeUp();
  });
  showChanges();
  return true;
}

bool WindowDevice::createWindow(std::string& error) {
  SDL_Rect desktop{0, 0, 1024, 768};
  if (SDL_GetDisplayUsableBounds(0, &desktop) != 0) SDL_GetDisplayBounds(0, &desktop);
  const WindowSize size = startingWindowSize(desktop.w, desktop.h);
  window_.reset(SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window_) {
    error = sdlError("cannot open a window");
    return false;
  }
  SDL_SetWindowMinimumSize(window_.get(), kSmallestWindow.width, kSmallestWindow.height);
  return true;
}

bool WindowDevice::createRenderer(std::string& error) {
  // With vsync every frame gets its time on the glass, so a state held for a single tick is still seen.
  for (const Uint32 flags : {Uint32{SDL_RENDERER_PRESENTVSYNC}, Uint32{0}, Uint32{SDL_RENDERER_SOFTWARE}}) {
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, flags));
    if (renderer_) break;
  }
  if (renderer_) {
    texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     kScreenWidth, kScreenHeight));
  }
  if (!texture_) {
    error = sdlError("cannot draw in the window");
    return false;
  }
  SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);  // pixels stay sharp at every size
  return true;
}

void WindowDevice::setIcon() {
  RgbImage icon = iconImage(kIconScale);
  const SdlPointer<SDL_Surface> surface(SDL_CreateRGBSurfaceWithFormatFrom(icon.rgb.data(), icon.width, icon.height, 24,
                                                                           icon.width * 3, SDL_PIXELFORMAT_RGB24));
  if (surface) SDL_SetWindowIcon(window_.get(), surface.get());
}

// The core presents only a screen that changed since it last did, and marks what changed.
void WindowDevice::present(const VirtualScreen& screen) {
  if (loss_.lost() != Lost::Nothing) return;
  const Clock::time_point now = Clock::now();
  blink_.follow(screen.inputCursor(), now);
  picture_.update(screen, screen.damage().pixelRows);
  picture_.showUnderline(blink_.underlineAt(now));
  showChanges();
}

// The notice stands in the title bar, outside the lesson's picture.
void WindowDevice::showCapsLockNotice(bool shown) {
  if (loss_.lost() != Lost::Nothing) return;
  SDL_SetWindowTitle(window_.get(), shown ? kCapsLockTitle : kWindowTitle);
}

// A clip that is missing or cannot be decoded stays silent, as a machine without sound does.
void WindowDevice::playClip(ClipId clip) {
  if (!clips_) clips_ = SpokenClips::load(SpokenClips::placesOfThisProgram());
  const std::vector<std::int16_t> samples = clips_->samples(clipIndex(clip));
  if (!samples.empty()) sound_.play(samples, Clock::now());
}

// The underline shows or hides at its moment; nothing else of the picture changes.
void WindowDevice::blink() {
  picture_.showUnderline(blink_.underlineAt(Clock::now()));
  showChanges();
}

// Uploads the rows that changed, a rectangle for each run of them, and draws the window.
void WindowDevice::showChanges() {
  for (const RowRun& run : picture_.takeChangedRuns()) {
    const SDL_Rect rows{0, run.first, kScreenWidth, run.count};
    SDL_UpdateTexture(texture_.get(), &rows, picture_.rows(run).data(), kRowPitch);
  }
  draw();
}

// The picture in its place, drawn at the window's real pixel size so that high-DPI screens stay sharp.
void WindowDevice::draw() {
  redrawWanted_ = false;
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &width, &height);
  const PictureArea area = pictureArea(width, height, shape_);
  const SDL_Rect target{area.x, area.y, area.width, area.height};
  SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
  SDL_RenderClear(renderer_.get());
  SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &target);
  SDL_RenderPresent(renderer_.get());
}

// Sleeps until the deadline or input; on the way it blinks the underline and closes the sound once it played.
std::vector<InputEvent> WindowDevice::waitForInput(Ticks deadline) {
  const Clock::time_point until = clock_.momentOf(deadline).value_or(Clock::time_point::max());
  std::vector<InputEvent> events;
  while (events.empty() && !closeForLoss(events)) {
    SDL_Event event;
    if (nextEvent(event, nextWake(until))) {
      handle(event, events);
      while (SDL_PollEvent(&event)) handle(event, events);
      if (redrawWanted_ && loss_.lost() == Lost::Nothing) showChanges();
      continue;
    }
    const Clock::time_point now = Clock::now();
    sound_.closeIfPlayed(now);
    if (now >= until) break;
    blink();
  }
  return events;
}

Clock::time_point WindowDevice::nextWake(Clock::time_point deadline) const {
  const Clock::time_point now = Clock::now();
  return std::min({deadline, blink_.nextChange(now), sound_.closingTime()});
}

// Sleeps until an event comes or the moment `wake` (time_point::max() for none) passes; false when it passed
// without one. On an X display the sleep is the window's own; elsewhere SDL waits in whole milliseconds, and
// the last fraction of one is slept to the nanosecond.
bool WindowDevice::nextEvent(SDL_Event& event, Clock::time_point wake) {
  while (loss_.lost() == Lost::Nothing) {
    if (SDL_PollEvent(&event) == 1) return true;
    if (loss_.lost() != Lost::Nothing) break;
    const Clock::duration left = wake == Clock::time_point::max() ? kLongestSdlWait : wake - Clock::now();
    if (left <= Clock::duration::zero()) break;
    if (wait_.watching()) {
      wait_.sleep(wake);
      continue;
    }
    const auto wholeMilliseconds = std::min(std::chrono::floor<std::chrono::milliseconds>(left), kLongestSdlWait);
    if (wholeMilliseconds.count() == 0) {
      sleepUntil(wake);
    } else if (SDL_WaitEventTimeout(&event, static_cast<int>(wholeMilliseconds.count())) == 1) {
      return true;
    }
  }
  return false;
}

// Once the window or its display is lost, the lesson is asked to close, once; SDL is not called again.
bool WindowDevice::closeForLoss(std::vector<InputEvent>& events) {
  const Lost lost = loss_.lost();
  if (lost == Lost::Nothing) return false;
  if (!lossReported_) {
    lossReported_ = true;
    std::cerr << "manyfold: " << lossReport(lost) << '\n';
    events.push_back(InputEvent::closeRequest());
  }
  return true;
}

void WindowDevice::handle(const SDL_Event& event, std::vector<InputEvent>& events) {
  switch (event.type) {
    case SDL_QUIT:
      // The lesson had its chance to close; whoever closes again wants the program gone now.
      if (++closeRequests_ > 1) std::_Exit(EXIT_FAILURE);
      events.push_back(InputEvent::closeRequest());
      break;
    case SDL_KEYDOWN: handleKeyDown(event.key, events); break;
    case SDL_TEXTINPUT: appendTextKeys(event.text.text, lastKeyDownRepeated_, events); break;
    case SDL_SYSWMEVENT: loss_.notice(*event.syswm.msg); break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED) redrawWanted_ = true;
      // A new size may come with a new drawing surface: the whole picture is uploaded again.
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        picture_.markAllChanged();
        redrawWanted_ = true;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
      picture_.markAllChanged();
      redrawWanted_ = true;
      break;
    default: break;
  }
}

void WindowDevice::handleKeyDown(const SDL_KeyboardEvent& key, std::vector<InputEvent>& events) {
  lastKeyDownRepeated_ = key.repeat != 0;
  const KeyDownMeaning meaning = meaningOfKeyDown(key.keysym.sym, key.keysym.mod, lastKeyDownRepeated_);
  if (meaning.input) events.push_back(*meaning.input);
  // Held down, the window's own keys act once, not at the desktop's repeat rate.
  if (meaning.action != WindowAction::None && key.repeat == 0) carryOut(meaning.action);
}

void WindowDevice::carryOut(WindowAction action) {
  switch (action) {
    case WindowAction::ToggleFullScreen: {
      const bool fullScreen = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
      SDL_SetWindowFullscreen(window_.get(), fullScreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      picture_.markAllChanged();
      break;
    }
    case WindowAction::ToggleSquarePixels:
      shape_ = shape_ == PixelShape::Classic ? PixelShape::Square : PixelShape::Classic;
      break;
    case WindowAction::None: break;
  }
  redrawWanted_ = true;
}

}  // namespace

std::unique_ptr<Device> openWindowDevice(std::string& error) {
  auto device = std::make_unique<WindowDevice>();
  if (!device->open(error)) return nullptr;
  return device;
}

}  // namespace manyfold
