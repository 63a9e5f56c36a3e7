#pragma once
// The bell as a real tone. Sound is opened when the bell rings and closed again, audio subsystem and all, once
// the tone has played, so that no audio thread wakes while the lesson waits. A machine without a sound device
// keeps the bell silent; it is not asked again, and the sound library's complaints stay off the error stream.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace manyfold {

class BellSound {
 public:
  using Clock = std::chrono::steady_clock;

  BellSound();
  ~BellSound() { close(); }
  BellSound(const BellSound&) = delete;
  BellSound& operator=(const BellSound&) = delete;

  // Starts the tone and returns at once; a bell while one still sounds starts it afresh.
  void ring(Clock::time_point now);
  // When the sound is to be closed: time_point::max() while it is closed.
  Clock::time_point closingTime() const { return closing_; }
  void closeIfPlayed(Clock::time_point now);

 private:
  bool open();
  void close();

  SDL_AudioDeviceID device_ = 0;
  bool noDevice_ = false;
  std::vector<std::int16_t> samples_;
  Clock::time_point closing_ = Clock::time_point::max();
};

}  // namespace manyfold
