// Reading the bundle, finding its streams by their Ogg pages, and decoding a clip with opusfile.
#include "frontends/window/spoken_clips.h"

#include <opusfile.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

namespace manyfold {

namespace {
// An Ogg page: "OggS", version, flags, granule position (8), stream serial (4), page number (4), checksum (4),
// the count of segments, their sizes, then the segments.
constexpr std::size_t kPageHeaderSize = 27;
constexpr unsigned char kFirstPageOfStream = 0x02;
// The largest bundle taken: the lesson's is under a megabyte.
constexpr std::uintmax_t kLargestBundle = std::uintmax_t{16} * 1024 * 1024;

// Where the page that begins at `at` ends; 0 when no whole page begins there.
std::size_t pageEnd(std::span<const unsigned char> chain, std::size_t at) {
  const std::span<const unsigned char> rest = chain.subspan(at);
  if (rest.size() < kPageHeaderSize || std::memcmp(rest.data(), "OggS", 4) != 0) return 0;
  const std::size_t segmentCount = rest[26];
  if (rest.size() < kPageHeaderSize + segmentCount) return 0;
  std::size_t size = kPageHeaderSize + segmentCount;
  for (std::size_t segment = 0; segment < segmentCount; ++segment) size += rest[kPageHeaderSize + segment];
  return size <= rest.size() ? at + size : 0;
}

bool beginsStream(std::span<const unsigned char> chain, std::size_t at) {
  const std::span<const unsigned char> rest = chain.subspan(at);
  return rest.size() > 5 && std::memcmp(rest.data(), "OggS", 4) == 0 && (rest[5] & kFirstPageOfStream) != 0;
}

struct OpusFileCloser {
  void operator()(OggOpusFile* file) const { op_free(file); }
};
}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> oggStreams(std::span<const unsigned char> chain) {
  std::vector<std::pair<std::size_t, std::size_t>> streams;
  std::size_t at = 0;
  while (at < chain.size()) {
    const std::size_t end = pageEnd(chain, at);
    if (end == 0) {
      // What follows the last whole page: a stream's first page broken off, or the rest of the stream.
      if (!beginsStream(chain, at) && !streams.empty()) streams.pop_back();
      break;
    }
    if (beginsStream(chain, at)) streams.emplace_back(at, 0);
    if (!streams.empty()) streams.back().second = end - streams.back().first;
    at = end;
  }
  return streams;
}

std::vector<std::filesystem::path> speechBundlePlaces(const std::filesystem::path& program,
                                                      const std::filesystem::path& installedFolder) {
  const std::filesystem::path folder = program.parent_path();
  return {(folder / installedFolder / kSpeechBundleFile).lexically_normal(), folder / kSpeechBundleFile};
}

SpokenClips SpokenClips::load(const std::vector<std::filesystem::path>& places) {
  SpokenClips clips;
  for (const std::filesystem::path& place : places) {
    std::error_code failure;
    const std::uintmax_t size = std::filesystem::file_size(place, failure);
    if (failure || size > kLargestBundle) continue;
    std::ifstream file(place, std::ios::binary);
    clips.bytes_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    clips.streams_ = oggStreams(clips.bytes_);
    if (!clips.streams_.empty()) break;
  }
  return clips;
}

std::vector<std::filesystem::path> SpokenClips::placesOfThisProgram() {
  std::error_code failure;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failure);
  if (failure) return {};
  // The build works the installed folder out from the install folders: ../share/manyfold from bin/, say.
  return speechBundlePlaces(program, MANYFOLD_SPEECH_FOLDER);
}

// Without dithering, so that a clip always gives the same samples.
std::vector<std::int16_t> SpokenClips::samples(int index) const {
  if (index < 0 || index >= count()) return {};
  const auto [offset, size] = streams_[static_cast<std::size_t>(index)];
  int error = 0;
  const std::unique_ptr<OggOpusFile, OpusFileCloser> file(op_open_memory(bytes_.data() + offset, size, &error));
  if (!file || op_channel_count(file.get(), -1) != 1) return {};
  op_set_dither_enabled(file.get(), 0);
  std::vector<std::int16_t> decoded;
  std::array<std::int16_t, 5760> buffer{};  // 120 ms, Opus's longest packet
  while (true) {
    const int read = op_read(file.get(), buffer.data(), static_cast<int>(buffer.size()), nullptr);
    if (read < 0) return {};
    if (read == 0) break;
    decoded.insert(decoded.end(), buffer.begin(), buffer.begin() + read);
  }
  return decoded;
}

}  // namespace manyfold
