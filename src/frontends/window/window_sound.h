#pragma once
// The window's sound: the bell's tone and the recorded words. Sound is opened when something is to be heard
// and closed again, audio subsystem and all, once it has played, so that no audio thread wakes while the
// lesson waits. A sound starts at once and takes the place of one still playing. A machine without a sound
// device stays silent; it is not asked again, and the sound library's complaints stay off the error stream.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

namespace manyfold {

class WindowSound {
 public:
  using Clock = std::chrono::steady_clock;
  // The device's rate, which is also the recorded words' (Opus keeps 48000 samples a second).
  static constexpr int kSampleRate = 48000;

  WindowSound();
  ~WindowSound() { close(); }
  WindowSound(const WindowSound&) = delete;
  WindowSound& operator=(const WindowSound&) = delete;

  // Both start their sound and return at once.
  void ring(Clock::time_point now);
  void play(std::span<const std::int16_t> samples, Clock::time_point now);
  // When the sound is to be closed: time_point::max() while it is closed.
  Clock::time_point closingTime() const { return closing_; }
  void closeIfPlayed(Clock::time_point now);

 private:
  bool open();
  void close();

  SDL_AudioDeviceID device_ = 0;
  bool noDevice_ = false;
  std::vector<std::int16_t> bell_;
  Clock::time_point closing_ = Clock::time_point::max();
};

}  // namespace manyfold
