#pragma once
// Writes a picture as a PNG file, for the icon installed beside the program. The image data is stored in
// uncompressed deflate blocks: every PNG reader takes them, and no compression library is needed.
#include <cstdint>
#include <iosfwd>
#include <vector>

namespace manyfold {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // three bytes a pixel, rows from the top
};

void writePng(std::ostream& out, const RgbImage& image);

// The same picture in a PNG of indexed colour, two bits a pixel, for a picture of at most four colours (the
// icon's): a sixth the size of the RGB file, for a page that a whole class loads. A picture of more colours
// is written as RGB.
void writeFourColourPng(std::ostream& out, const RgbImage& image);

}  // namespace manyfold
