// Opening and closing the sound around each bell and each clip. The ALSA library prints its errors itself (a
// machine without a sound card gives a dozen lines for one failed open); a quiet handler of its own takes
// them.
#include "frontends/window/window_sound.h"

#include <alsa/asoundlib.h>

#include "frontends/shared/bell_tone.h"

namespace manyfold {

namespace {
// About 11 ms, so that the tone sounds with the key press that caused it.
constexpr Uint16 kBufferSamples = 512;
// Time for the last samples to leave the device's buffers before it closes.
constexpr std::chrono::milliseconds kDrainTime{250};

void ignoreAlsaError(const char* /*file*/, int /*line*/, const char* /*function*/, int /*error*/,
                     const char* /*format*/, ...) {}
}  // namespace

WindowSound::WindowSound() : bell_(bellSamples(kSampleRate)) { snd_lib_error_set_handler(ignoreAlsaError); }

void WindowSound::ring(Clock::time_point now) { play(bell_, now); }

void WindowSound::play(std::span<const std::int16_t> samples, Clock::time_point now) {
  if (device_ == 0 && !open()) return;
  SDL_ClearQueuedAudio(device_);
  SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size_bytes()));
  const auto length = std::chrono::microseconds(static_cast<long long>(samples.size()) * 1'000'000 / kSampleRate);
  closing_ = now + length + kDrainTime;
}

void WindowSound::closeIfPlayed(Clock::time_point now) {
  if (now >= closing_) close();
}

bool WindowSound::open() {
  if (noDevice_) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kBufferSamples;
    SDL_AudioSpec obtained{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);  // SDL converts to what the device takes
    if (device_ != 0) {
      SDL_PauseAudioDevice(device_, 0);
      return true;
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  noDevice_ = true;
  return false;
}

void WindowSound::close() {
  closing_ = Clock::time_point::max();
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace manyfold
