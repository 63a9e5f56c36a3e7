#pragma once
// The recorded words for the window: the bundle of clips read once, at the first clip the lesson asks for,
// and each clip decoded from Ogg Opus (opusfile) when it is to be played. The bundle is a chain of Ogg
// streams, one a clip, in the order of their index; it lies where the program was installed
// (DATADIR/manyfold/), or beside the program, where the build puts it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <utility>
#include <vector>

namespace manyfold {

inline constexpr const char* kSpeechBundleFile = "manyfold-speech.bin";

// Where each stream of a chain of Ogg streams lies in it, as (offset, size): a stream begins at a page that
// says so. A chain that breaks off, or that holds something else than pages, ends with the last whole stream.
std::vector<std::pair<std::size_t, std::size_t>> oggStreams(std::span<const unsigned char> chain);

// Where the bundle may be for the program file at `program`, in order: its installed place (the folder
// `installedFolder`, relative to the program's folder), then beside the program.
std::vector<std::filesystem::path> speechBundlePlaces(const std::filesystem::path& program,
                                                      const std::filesystem::path& installedFolder);

class SpokenClips {
 public:
  // The bundle of the first of `places` that has one; none (silence) when none has.
  static SpokenClips load(const std::vector<std::filesystem::path>& places);
  // The places for this program, from /proc/self/exe.
  static std::vector<std::filesystem::path> placesOfThisProgram();

  // The clip's samples, one channel at 48 kHz; none when the bundle has no such clip or it cannot be decoded.
  std::vector<std::int16_t> samples(int index) const;
  int count() const { return static_cast<int>(streams_.size()); }

 private:
  std::vector<unsigned char> bytes_;
  std::vector<std::pair<std::size_t, std::size_t>> streams_;
};

}  // namespace manyfold
