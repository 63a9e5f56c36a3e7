// The icon: the title's frame and letters, and the PNG file it is installed as.
#include "frontends/window/window_icon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "frontends/window/png_writer.h"
#include "screen/font.h"

namespace manyfold {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the writer into memory and copies the text into unsigned bytes, so that values from 0x80
// up, such as the signature's first byte, compare as numbers from 0 to 255 and not as negative
// chars.
Bytes pngOf(const RgbImage& image) {
  std::ostringstream out;
  writePng(out, image);
  const std::string text = out.str();
  return Bytes(text.begin(), text.end());
}

// The range is not checked here: from + count must not pass the end of the bytes, which is why
// callers assert sizes or chunk names before they cut further.
Bytes slice(const Bytes& bytes, std::size_t from, std::size_t count) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
               bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// PNG stores its chunk lengths with the high byte first: 00 00 00 0F gives 15. Each high byte is
// widened before its shift, so that one of 0x80 or more does not run into the sign bit of an int.
std::uint32_t bigEndian(const Bytes& bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) | (std::uint32_t{bytes[at + 2]} << 8) |
         bytes[at + 3];
}

TEST(WindowIconTest, AOnePixelPngHasTheKnownBytes) {
  // The IDAT's 15 bytes are 2 of zlib header, 5 of block header, 4 of data (the filter byte and
  // one pixel) and 4 of Adler-32. Over four zero bytes the Adler-32's low sum stays 1 and its high
  // sum adds that 1 four times, hence 00 04 00 01.
  const Bytes png = pngOf({1, 1, {0, 0, 0}});
  const Bytes expected = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A,                                      // signature
      0x00, 0x00, 0x00, 0x0D, 'I',  'H',  'D',  'R',  0x00, 0x00, 0x00, 0x01, 0x00, 0x00,  // IHDR: 1 by 1,
      0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xDE,                    // 8-bit RGB, CRC
      0x00, 0x00, 0x00, 0x0F, 'I',  'D',  'A',  'T',                                       // IDAT of 15 bytes:
      0x78, 0x01, 0x01, 0x04, 0x00, 0xFB, 0xFF,                                            // zlib, final stored block
      0x00, 0x00, 0x00, 0x00,                                                              // filter 0, black
      0x00, 0x04, 0x00, 0x01,                                                              // Adler-32
  };
  // Room for the IDAT's CRC (4) and the whole IEND chunk (12). It has to stop the test, since the
  // slices below would otherwise read outside a short file.
  ASSERT_GE(png.size(), expected.size() + 4 + 12);
  EXPECT_EQ(slice(png, 0, expected.size()), expected);
  // IEND has no data, so its CRC covers the four letters alone and is the same in any PNG.
  const Bytes end = {0x00, 0x00, 0x00, 0x00, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  EXPECT_EQ(slice(png, png.size() - end.size(), end.size()), end);
  EXPECT_EQ(png.size(), expected.size() + 4 + end.size());  // the IDAT's CRC lies between
}

TEST(WindowIconTest, ALargeImageIsSplitIntoStoredBlocksThatHoldEveryRow) {
  // Each row is a filter byte and 600 colour bytes, so 120 rows make 72,120 bytes: more than the
  // 65,535 a stored block can hold, and few enough for two.
  RgbImage image{200, 120, {}};
  // The values wrap at 256, and 600 bytes further on the pattern has moved by 4200 mod 256 = 104,
  // so neighbouring rows differ and a swapped or repeated row shows.
  for (int index = 0; index < image.width * image.height * 3; ++index)
    image.rgb.push_back(static_cast<std::uint8_t>(index * 7));
  const Bytes png = pngOf(image);
  // The signature takes 8 bytes and the IHDR chunk 25: length 4, name 4, data 13, CRC 4. The IDAT
  // is expected straight after it.
  const std::size_t idat = 8 + 25;
  ASSERT_EQ(slice(png, idat + 4, 4), (Bytes{'I', 'D', 'A', 'T'}));
  const std::size_t idatLength = bigEndian(png, idat);
  const Bytes stream = slice(png, idat + 8, idatLength);

  Bytes raw;
  std::size_t at = 2;  // after the zlib header
  int blocks = 0;
  while (true) {
    // A stored block's first byte holds the final flag in its lowest bit and block type 0 above
    // it, so it is 1 for the last block and 0 for the others.
    const bool last = stream[at] == 1;
    // Deflate puts the low byte first, the reverse of PNG's own lengths, so bigEndian does not
    // serve here.
    const std::size_t length = stream[at + 1] | (stream[at + 2] << 8);
    // The length is followed by its complement: 0x0004 goes with 0xFFFB, and the two XOR to
    // 0xFFFF.
    EXPECT_EQ(length ^ (stream[at + 3] | (stream[at + 4] << 8)), 0xFFFFu) << "block " << blocks;
    raw.insert(raw.end(), stream.begin() + static_cast<std::ptrdiff_t>(at + 5),
               stream.begin() + static_cast<std::ptrdiff_t>(at + 5 + length));
    at += 5 + length;
    ++blocks;
    if (last) break;
  }
  EXPECT_EQ(blocks, 2);
  EXPECT_EQ(at + 4, stream.size());  // then only the Adler-32
  ASSERT_EQ(raw.size(), static_cast<std::size_t>(image.height * (1 + image.width * 3)));
  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3;
  for (int row = 0; row < image.height; ++row) {
    const std::size_t start = static_cast<std::size_t>(row) * (1 + rowBytes);
    // Filter 0 leaves a row's bytes as they are, which is what lets the next check compare them
    // directly with the image's.
    ASSERT_EQ(raw[start], 0) << "row " << row;
    ASSERT_EQ(slice(raw, start + 1, rowBytes), slice(image.rgb, static_cast<std::size_t>(row) * rowBytes, rowBytes))
        << "row " << row;
  }
}

// The bytes of a zlib stream of stored deflate blocks.
Bytes storedBytes(const Bytes& stream) {
  Bytes raw;
  // Starts behind the two bytes of zlib header. The block headers are read with at(), so a stream
  // that ends without a final block throws and fails the test instead of looping on past its end.
  for (std::size_t at = 2;;) {
    const bool last = stream.at(at) == 1;
    const std::size_t length = stream.at(at + 1) | (stream.at(at + 2) << 8);
    raw.insert(raw.end(), stream.begin() + static_cast<std::ptrdiff_t>(at + 5),
               stream.begin() + static_cast<std::ptrdiff_t>(at + 5 + length));
    at += 5 + length;
    if (last) return raw;
  }
}

// The web app's icon of 512 pixels: the picture at ten times, in the middle of a black margin of 16 pixels,
// in a PNG of two bits a pixel whose palette holds its colours.
TEST(WindowIconTest, TheWebAppsIconIsTheScaledPictureInABlackMarginInFourColours) {
  const RgbImage image = iconImageOfSize(512);
  const std::vector<Colour> picture = iconPicture();
  const auto rgbAt = [&image](int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * 512 + x) * 3;
    return (std::uint32_t{image.rgb[at]} << 16) | (std::uint32_t{image.rgb[at + 1]} << 8) | image.rgb[at + 2];
  };
  // Indexed by the numeric value of Colour, so the order here must follow the enumerators'.
  const std::uint32_t rgbOf[] = {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF};
  for (int y = 0; y < 512; ++y) {
    for (int x = 0; x < 512; ++x) {
      // The inner 480 pixels, 16 to 495, are 48 picture pixels of ten each. Pixel 37 shows picture
      // column (37 - 16) / 10 = 2; in the margin that sum could leave the picture, so it is worked
      // out only when inside.
      const bool inside = x >= 16 && x < 496 && y >= 16 && y < 496;
      const std::uint32_t expected =
          inside ? rgbOf[static_cast<int>(picture[((y - 16) / 10) * kIconSize + (x - 16) / 10])] : 0;
      ASSERT_EQ(rgbAt(x, y), expected) << "(" << x << ", " << y << ")";
    }
  }
  std::ostringstream out;
  writeFourColourPng(out, image);
  const std::string text = out.str();
  const Bytes png(text.begin(), text.end());
  // The IHDR's data starts at byte 16, after the signature and the chunk's length and name; width
  // and height fill 8 bytes, and the bit depth and colour type follow.
  EXPECT_EQ(slice(png, 16 + 8, 2), (Bytes{2, 3})) << "two bits an index, indexed colour";
  const std::size_t palette = 8 + 25;
  ASSERT_EQ(slice(png, palette + 4, 4), (Bytes{'P', 'L', 'T', 'E'}));
  const Bytes entries = slice(png, palette + 8, bigEndian(png, palette));
  // The 12 bytes besides the entries are the PLTE chunk's length, name and CRC.
  const std::size_t idat = palette + 12 + entries.size();
  ASSERT_EQ(slice(png, idat + 4, 4), (Bytes{'I', 'D', 'A', 'T'}));
  const Bytes raw = storedBytes(slice(png, idat + 8, bigEndian(png, idat)));
  // One filter byte and 128 bytes of four pixels each make the 129 bytes a row that the index
  // below steps by.
  ASSERT_EQ(raw.size(), std::size_t{512} * (1 + 512 / 4));
  for (int y = 0; y < 512; ++y) {
    for (int x = 0; x < 512; ++x) {
      const std::uint8_t packed = raw[static_cast<std::size_t>(y) * 129 + 1 + x / 4];
      // The leftmost pixel sits in the highest two bits. Pixel 5 is in the row's second data byte,
      // shifted down by 6 - 2 * 1 = 4.
      const std::size_t index = (packed >> (6 - 2 * (x % 4))) & 3;
      ASSERT_LT(index * 3 + 2, entries.size());
      const std::uint32_t rgb = (std::uint32_t{entries[index * 3]} << 16) |
                                (std::uint32_t{entries[index * 3 + 1]} << 8) | entries[index * 3 + 2];
      // Compares colours and not indices, so the palette may list its colours in whatever order
      // the writer chooses.
      ASSERT_EQ(rgb, rgbAt(x, y)) << "(" << x << ", " << y << ")";
    }
  }
}

TEST(WindowIconTest, TheIconIsTheTitlesCyanFrameAroundItsWhiteLetters) {
  const std::vector<Colour> picture = iconPicture();
  ASSERT_EQ(picture.size(), static_cast<std::size_t>(kIconSize * kIconSize));
  const auto at = [&](int x, int y) { return picture[y * kIconSize + x]; };
  // The frame runs through the third pixel from each edge, which leaves a black border two pixels
  // wide around it.
  const int first = 2;
  const int last = kIconSize - 3;
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      const bool onFrame = (x == first || x == last) && y >= first && y <= last;
      const bool onFrameRow = (y == first || y == last) && x >= first && x <= last;
      const bool inside = x > first && x < last && y > first && y < last;
      if (onFrame || onFrameRow) {
        EXPECT_EQ(at(x, y), Colour::Cyan) << "(" << x << ", " << y << ")";
      } else if (!inside) {
        EXPECT_EQ(at(x, y), Colour::Black) << "(" << x << ", " << y << ")";
      } else {
        // Inside the frame just black and white remain; which of them a letter's pixel has is
        // checked against the glyphs below.
        EXPECT_NE(at(x, y), Colour::Cyan) << "(" << x << ", " << y << ")";
        EXPECT_NE(at(x, y), Colour::Magenta) << "(" << x << ", " << y << ")";
      }
    }
  }
  // "MANY" over "FOLD", drawn with the screen's own glyphs.
  const char* lines[] = {"MANY", "FOLD"};
  const int tops[] = {13, 27};
  for (int line = 0; line < 2; ++line) {
    for (int letter = 0; letter < 4; ++letter) {
      const Glyph& glyph = glyphFor(lines[line][letter]);
      for (int dy = 0; dy < kCellSize; ++dy) {
        for (int dx = 0; dx < kCellSize; ++dx) {
          // A glyph row is a byte with its leftmost pixel in bit 7, so column 0 needs a shift of
          // 7.
          const bool lit = (glyph[dy] >> (7 - dx)) & 1;
          EXPECT_EQ(at(8 + letter * kCellSize + dx, tops[line] + dy), lit ? Colour::White : Colour::Black)
              << lines[line][letter] << " at (" << dx << ", " << dy << ")";
        }
      }
    }
  }
}

TEST(WindowIconTest, TheLargerIconDrawsEachPixelAsASquareBlock) {
  const std::vector<Colour> picture = iconPicture();
  const RgbImage image = iconImage(2);
  ASSERT_EQ(image.width, 2 * kIconSize);
  ASSERT_EQ(image.height, 2 * kIconSize);
  ASSERT_EQ(image.rgb.size(), static_cast<std::size_t>(image.width * image.height * 3));
  const std::uint32_t expectedOf[] = {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 3;
      const std::uint32_t rgb =
          (std::uint32_t{image.rgb[at]} << 16) | (std::uint32_t{image.rgb[at + 1]} << 8) | image.rgb[at + 2];
      // Halving with the remainder dropped maps each two by two block to one picture pixel:
      // columns 6 and 7 both read picture column 3.
      ASSERT_EQ(rgb, expectedOf[static_cast<int>(picture[(y / 2) * kIconSize + x / 2])])
          << "(" << x << ", " << y << ")";
    }
  }
}

}  // namespace
}  // namespace manyfold
