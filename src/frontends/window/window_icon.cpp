// Draws the icon with the title screen's colours and the glyphs of its font.
#include "frontends/window/window_icon.h"

#include <algorithm>
#include <string_view>

#include "frontends/shared/palette.h"
#include "screen/font.h"

namespace manyfold {

namespace {

// Builds the icon as a 48 by 48 grid of palette colours, then turns that grid into RGB bytes at
// the size asked for. The grid starts black, and the text and frame are painted over it by index,
// row times width plus column. Scaling repeats whole pixels, so edges stay sharp, and a size that
// is no multiple of 48 gets a black margin.
constexpr int kFrameFirst = 2;  // the frame's outline runs along x and y 2 and 45
constexpr int kFrameLast = kIconSize - 3;

struct IconText {
  std::string_view text;
  int left;
  int top;
};
// Four 8-pixel cells from column 8 end at column 39, which leaves 8 columns free on both sides.
constexpr IconText kTitleLines[] = {{"MANY", 8, 13}, {"FOLD", 8, 27}};

void drawText(std::vector<Colour>& picture, const IconText& line) {
  for (std::size_t index = 0; index < line.text.size(); ++index) {
    const Glyph& glyph = glyphFor(line.text[index]);
    const int left = line.left + static_cast<int>(index) * kCellSize;
    for (int dy = 0; dy < kCellSize; ++dy) {
      for (int dx = 0; dx < kCellSize; ++dx) {
        // The top bit of a glyph row is its leftmost pixel. Clear bits write nothing, and no
        // bounds are checked, so the text must fit inside the picture.
        if ((glyph[dy] >> (7 - dx)) & 1) picture[(line.top + dy) * kIconSize + left + dx] = Colour::White;
      }
    }
  }
}

void drawFrame(std::vector<Colour>& picture) {
  for (int along = kFrameFirst; along <= kFrameLast; ++along) {
    picture[kFrameFirst * kIconSize + along] = Colour::Cyan;
    picture[kFrameLast * kIconSize + along] = Colour::Cyan;
    picture[along * kIconSize + kFrameFirst] = Colour::Cyan;
    picture[along * kIconSize + kFrameLast] = Colour::Cyan;
  }
}

}  // namespace

std::vector<Colour> iconPicture() {
  std::vector<Colour> picture(std::size_t{kIconSize} * kIconSize, Colour::Black);
  for (const IconText& line : kTitleLines) drawText(picture, line);
  drawFrame(picture);
  return picture;
}

RgbImage iconImage(int scale) {
  const std::vector<Colour> picture = iconPicture();
  RgbImage image{kIconSize * scale, kIconSize * scale, {}};
  image.rgb.reserve(static_cast<std::size_t>(image.width) * image.height * 3);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // Dividing maps each real pixel back to its source: at scale 4, x 0 to 3 all read column 0.
      const std::uint32_t rgb = rgbOf(picture[(y / scale) * kIconSize + x / scale]);
      image.rgb.insert(image.rgb.end(), {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                         static_cast<std::uint8_t>(rgb)});
    }
  }
  return image;
}

}  // namespace manyfold

namespace manyfold {

RgbImage iconImageOfSize(int size) {
  // Whole division picks the scale: 512 gives 10, so 480 pixels and a margin of 16. Below 48 the
  // scale is 0 and the square stays black.
  const RgbImage scaled = iconImage(size / kIconSize);
  const int margin = (size - scaled.width) / 2;
  RgbImage image{size, size, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size * 3, 0)};
  for (int y = 0; y < scaled.height; ++y) {
    const auto from = scaled.rgb.begin() + static_cast<std::ptrdiff_t>(y) * scaled.width * 3;
    std::copy(from, from + static_cast<std::ptrdiff_t>(scaled.width) * 3,
              image.rgb.begin() + (static_cast<std::ptrdiff_t>(y + margin) * size + margin) * 3);
  }
  return image;
}

}  // namespace manyfold
