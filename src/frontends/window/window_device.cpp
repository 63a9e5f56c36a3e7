// The window front end: the core's 320x200 picture in an SDL2 window, sharp and letterboxed; the keyboard
// through the desktop's text input and one table of scan codes; the bell as a real tone; and closing the
// window, SIGTERM or SIGHUP as a request to close, which the lesson answers by saving what is unsaved.
#include "frontends/window/window_device.h"

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "frontends/shared/bell_tone.h"
#include "frontends/shared/palette.h"
#include "frontends/shared/picture_geometry.h"
#include "frontends/shared/tick_clock.h"
#include "frontends/window/close_signals.h"
#include "frontends/window/window_icon.h"
#include "frontends/window/window_keys.h"

namespace manyfold {

namespace {

constexpr const char* kWindowTitle = "Manyfold";
constexpr int kIconScale = 2;  // 96 by 96 real pixels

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

 private:
  bool started_ = false;
};

// The bell's sound device. A machine without one keeps the bell silent, and the lesson goes on.
class Bell {
 public:
  Bell() = default;
  Bell(const Bell&) = delete;
  Bell& operator=(const Bell&) = delete;
  ~Bell() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
  }

  void open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec wanted{};
    wanted.freq = 48000;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;  // about 11 ms, so the tone sounds with the keypress that caused it
    SDL_AudioSpec obtained{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);  // SDL converts to what the device takes
    if (device_ == 0) return;
    samples_ = bellSamples(wanted.freq);
    SDL_PauseAudioDevice(device_, 0);
  }

  // Queues the tone and returns at once; a bell while one still sounds starts it afresh.
  void ring() {
    if (device_ == 0) return;
    SDL_ClearQueuedAudio(device_);
    SDL_QueueAudio(device_, samples_.data(), static_cast<Uint32>(samples_.size() * sizeof(std::int16_t)));
  }

 private:
  SDL_AudioDeviceID device_ = 0;
  std::vector<std::int16_t> samples_;
};

class WindowDevice final : public Device {
 public:
  WindowDevice() : frame_(kPixelCount, 0xFF000000u) {}
  WindowDevice(const WindowDevice&) = delete;
  WindowDevice& operator=(const WindowDevice&) = delete;
  // The watcher pushes events into SDL, so it stops before SDL does.
  ~WindowDevice() override { signals_.stopWatching(); }

  bool open(std::string& error);

  void present(const VirtualScreen& screen) override;
  std::vector<InputEvent> waitForInput(Ticks deadline) override;
  Ticks now() override { return clock_.now(); }
  void ringBell() override { bell_.ring(); }

 private:
  bool createWindow(std::string& error);
  bool createRenderer(std::string& error);
  void setIcon();
  bool nextEvent(SDL_Event& event, Ticks deadline);
  void handle(const SDL_Event& event, std::vector<InputEvent>& events);
  void handleKeyDown(const SDL_KeyboardEvent& key, std::vector<InputEvent>& events);
  void carryOut(WindowAction action);
  void upload();
  void draw();

  // In this order: the signals are blocked before SDL starts its threads, and given back after SDL stopped.
  CloseSignals signals_;
  SdlVideo video_;
  SdlPointer<SDL_Window> window_;
  SdlPointer<SDL_Renderer> renderer_;
  SdlPointer<SDL_Texture> texture_;
  Bell bell_;

  std::vector<std::uint32_t> frame_;  // the picture as ARGB, as last presented
  PixelShape shape_ = PixelShape::Classic;
  bool redrawWanted_ = false;
  int closeRequests_ = 0;
  TickClock clock_;
};

bool WindowDevice::open(std::string& error) {
  if (!video_.start(error) || !createWindow(error) || !createRenderer(error)) return false;
  setIcon();
  bell_.open();
  SDL_StartTextInput();
  signals_.watch([] {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  upload();
  draw();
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

// The core presents only a screen that changed since it last did.
void WindowDevice::present(const VirtualScreen& screen) {
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) frame_[y * kScreenWidth + x] = 0xFF000000u | rgbOf(screen.pixel(x, y));
  }
  upload();
  draw();
}

void WindowDevice::upload() {
  SDL_UpdateTexture(texture_.get(), nullptr, frame_.data(), kScreenWidth * static_cast<int>(sizeof(std::uint32_t)));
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

std::vector<InputEvent> WindowDevice::waitForInput(Ticks deadline) {
  std::vector<InputEvent> events;
  SDL_Event event;
  while (events.empty() && nextEvent(event, deadline)) {
    handle(event, events);
    while (SDL_PollEvent(&event)) handle(event, events);
    if (redrawWanted_) draw();
  }
  return events;
}

// Sleeps until an event comes or the deadline passes; false when it passed without one.
bool WindowDevice::nextEvent(SDL_Event& event, Ticks deadline) {
  if (deadline == kNoDeadline) return SDL_WaitEvent(&event) == 1;
  while (true) {
    if (now() >= deadline) return SDL_PollEvent(&event) == 1;
    if (SDL_WaitEventTimeout(&event, millisecondsCovering(clock_.timeUntil(deadline))) == 1) return true;
  }
}

void WindowDevice::handle(const SDL_Event& event, std::vector<InputEvent>& events) {
  switch (event.type) {
    case SDL_QUIT:
      // The lesson had its chance to close; whoever closes again wants the program gone now.
      if (++closeRequests_ > 1) std::_Exit(EXIT_FAILURE);
      events.push_back(InputEvent::closeRequest());
      break;
    case SDL_KEYDOWN: handleKeyDown(event.key, events); break;
    case SDL_TEXTINPUT: appendTextKeys(event.text.text, events); break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        redrawWanted_ = true;
      }
      break;
    default: break;
  }
}

void WindowDevice::handleKeyDown(const SDL_KeyboardEvent& key, std::vector<InputEvent>& events) {
  const KeyDownMeaning meaning = meaningOfKeyDown(key.keysym.sym, key.keysym.mod);
  if (meaning.input) events.push_back(*meaning.input);
  // Held down, the window's own keys act once, not at the desktop's repeat rate.
  if (meaning.action != WindowAction::None && key.repeat == 0) carryOut(meaning.action);
}

void WindowDevice::carryOut(WindowAction action) {
  switch (action) {
    case WindowAction::ToggleFullScreen: {
      const bool fullScreen = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
      SDL_SetWindowFullscreen(window_.get(), fullScreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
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
