// The window's recorded words: the bundle's streams found by their pages, where the bundle is looked for,
// and each clip decoded to as many samples as its stream says it holds.
#include "frontends/window/spoken_clips.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "screen/spoken_clip.h"

namespace manyfold {
namespace {

// The bundle is read as raw bytes, separately from the loader, so that its streams can be measured
// without the code under test. A file that cannot be opened gives an empty vector, which the
// stream count in the test then rejects.
std::vector<unsigned char> bundleBytes() {
  std::ifstream file(MANYFOLD_SPEECH_BUNDLE, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// An Ogg page with one segment of `body`, the first of its stream or not.
std::vector<unsigned char> page(bool firstOfStream, const std::string& body) {
  // The capture pattern, version 0 and the header type, where the value 2 marks the first page of
  // a stream.
  std::vector<unsigned char> bytes = {'O', 'g', 'g', 'S', 0, static_cast<unsigned char>(firstOfStream ? 2 : 0)};
  // Granule position, serial number, page number and checksum stay zero up to byte 25. Byte 26 is
  // the number of segments and byte 27 the length of the only one, so a body has to stay below 255
  // bytes. "one" makes a page of 31 bytes, "more" one of 32.
  bytes.resize(26, 0);
  bytes.push_back(1);
  bytes.push_back(static_cast<unsigned char>(body.size()));
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

std::vector<unsigned char> joined(const std::vector<std::vector<unsigned char>>& pages) {
  std::vector<unsigned char> bytes;
  for (const auto& one : pages) bytes.insert(bytes.end(), one.begin(), one.end());
  return bytes;
}

// Streams are given as offset and size. With pages of 31, 32 and 31 bytes the whole chain gives
// {0, 63} and {63, 31}.
TEST(SpokenClips, TheStreamsOfAChainBeginAtTheirFirstPagesAndABrokenOneIsLeftOut) {
  const auto first = page(true, "one"), more = page(false, "more"), second = page(true, "two");
  using Streams = std::vector<std::pair<std::size_t, std::size_t>>;
  struct Case {
    const char* name;
    std::vector<unsigned char> chain;
    Streams streams;
  };
  const std::size_t one = first.size() + more.size();
  const Case cases[] = {
      {"two streams, the first of two pages", joined({first, more, second}), {{0, one}, {one, second.size()}}},
      {"nothing", {}, {}},
      {"the second broken off in its page",
       [&] {
         // One byte short, the last page no longer holds the length it announces. Its stream is
         // left out, and the one before it stays.
         auto bytes = joined({first, more, second});
         bytes.pop_back();
         return bytes;
       }(),
       {{0, one}}},
      {"something else after the first",
       [&] {
         // Here no new first page follows, only a stray byte, and even the stream before it is not
         // listed.
         auto bytes = joined({first, more});
         bytes.push_back('x');
         return bytes;
       }(),
       {}},
      {"not a page at all", {'R', 'I', 'F', 'F', 0, 0}, {}},
  };
  for (const Case& test : cases) EXPECT_EQ(oggStreams(test.chain), test.streams) << test.name;
}

// The installed place is relative to the program's directory, not to the program or the working
// directory, and its ".." is resolved: /usr/bin with ../share/manyfold becomes
// /usr/share/manyfold. The order matters, as the first bundle found is used.
TEST(SpokenClips, TheBundleIsLookedForWhereItIsInstalledThenBesideTheProgram) {
  EXPECT_EQ(
      speechBundlePlaces("/usr/bin/manyfold", "../share/manyfold"),
      (std::vector<std::filesystem::path>{"/usr/share/manyfold/manyfold-speech.bin", "/usr/bin/manyfold-speech.bin"}));
  EXPECT_EQ(speechBundlePlaces("/home/al/manyfold/build/manyfold", "../share/manyfold").back(),
            "/home/al/manyfold/build/manyfold-speech.bin");
}

TEST(SpokenClips, EachClipOfTheBundleDecodesToTheSamplesItsStreamHolds) {
  const std::vector<unsigned char> bytes = bundleBytes();
  const auto streams = oggStreams(bytes);
  // Three clips for each of 80 items. This has to hold before the streams are indexed below.
  ASSERT_EQ(streams.size(), 80U * kClipsPerItem);
  // The first place does not exist, so loading has to go on to the second.
  const SpokenClips clips = SpokenClips::load({"/nowhere/manyfold-speech.bin", MANYFOLD_SPEECH_BUNDLE});
  ASSERT_EQ(clips.count(), 240);
  for (const ClipId clip :
       {ClipId{1, ClipKind::Singular}, ClipId{1, ClipKind::Plural}, ClipId{80, ClipKind::Sentence}}) {
    // The same index picks the stream here and the clip below, which ties the loader's numbering
    // to the order of the bundle.
    const auto [offset, size] = streams[static_cast<std::size_t>(clipIndex(clip))];
    // The stream's last page tells its length: its granule position, less the header's pre-skip.
    std::size_t last = offset + size - 1;
    while (std::memcmp(&bytes[last], "OggS", 4) != 0) --last;
    long long granule = 0;
    // Ogg keeps the granule position in the eight bytes from offset 6 of a page.
    std::memcpy(&granule, &bytes[last + 6], sizeof granule);
    const std::size_t head = std::string(bytes.begin() + static_cast<long>(offset), bytes.end()).find("OpusHead");
    // Eight letters, a version and a channel count come before the pre-skip, which is two bytes,
    // low one first: 0x38 and 0x01 make 312.
    const int preSkip = bytes[offset + head + 10] | (bytes[offset + head + 11] << 8);
    const std::vector<std::int16_t> samples = clips.samples(clipIndex(clip));
    EXPECT_EQ(static_cast<long long>(samples.size()), granule - preSkip) << "clip " << clipIndex(clip);
    // The right number of samples could still be silence, so at least one has to be clearly above
    // zero.
    EXPECT_TRUE(std::any_of(samples.begin(), samples.end(), [](std::int16_t sample) { return sample > 1000; }))
        << "clip " << clipIndex(clip) << " is heard";
  }
  // Clips count from 0 to 239. An index just past either end gives no samples instead of failing.
  EXPECT_TRUE(clips.samples(240).empty());
  EXPECT_TRUE(clips.samples(-1).empty());
  EXPECT_EQ(SpokenClips::load({"/nowhere/manyfold-speech.bin"}).count(), 0) << "no bundle: silence";
}

}  // namespace
}  // namespace manyfold
