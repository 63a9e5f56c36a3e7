// Where the picture stands in a window or a page: 4:3 or square pixels, as large as fits, centred, never
// below the picture's own 320x200 pixels while the area holds them.
#include "frontends/shared/picture_geometry.h"

#include <gtest/gtest.h>

#include <ostream>

namespace manyfold {

// Lets a failed comparison print sizes and position in readable form. It stands outside the
// unnamed namespace because gtest finds it through the namespace of its argument's type.
std::ostream& operator<<(std::ostream& out, const PictureArea& area) {
  return out << area.width << "x" << area.height << " at (" << area.x << ", " << area.y << ")";
}
std::ostream& operator<<(std::ostream& out, const WindowSize& size) { return out << size.width << "x" << size.height; }

namespace {

TEST(PictureGeometryTest, ThePictureFitsCentredWithBlackBars) {
  struct Case {
    const char* name;
    int width;
    int height;
    PixelShape shape;
    PictureArea area;
  };
  // Classic takes the largest 4:3 area: at 1920x1080 the height allows 1440 across, leaving 240 on
  // each side. Square takes whole scales: 1080 / 200 allows 5, so 1600x1000. At 500x220 a 4:3
  // picture would be only 293 wide, less than 320, so square pixels step in. Below scale 1 the
  // picture shrinks: 300 wide gives 187 high. Fractions are dropped, in sizes and margins alike,
  // so an odd pixel goes to the right or the bottom.
  const Case cases[] = {
      {"classic, five by six real pixels a pixel", 1600, 1200, PixelShape::Classic, {0, 0, 1600, 1200}},
      {"classic in a 4:3 window", 1088, 816, PixelShape::Classic, {0, 0, 1088, 816}},
      {"classic on a wide screen: bars left and right", 1920, 1080, PixelShape::Classic, {240, 0, 1440, 1080}},
      {"classic in a tall window: bars above and below", 800, 1000, PixelShape::Classic, {0, 200, 800, 600}},
      {"classic with an odd margin", 1001, 600, PixelShape::Classic, {100, 0, 800, 600}},
      {"square at scale 3", 1000, 600, PixelShape::Square, {20, 0, 960, 600}},
      {"square on a wide screen: scale 5", 1920, 1080, PixelShape::Square, {160, 40, 1600, 1000}},
      {"square exactly at scale 2", 640, 400, PixelShape::Square, {0, 0, 640, 400}},
      {"square one pixel short of scale 2", 639, 400, PixelShape::Square, {159, 100, 320, 200}},
      {"square in a 320x240 window", 320, 240, PixelShape::Square, {0, 20, 320, 200}},
      {"classic fills a 320x240 window", 320, 240, PixelShape::Classic, {0, 0, 320, 240}},
      {"classic in the smallest window: square pixels, none dropped", 320, 200, PixelShape::Classic, {0, 0, 320, 200}},
      {"classic too low for 4:3 at full width: square pixels", 500, 220, PixelShape::Classic, {90, 10, 320, 200}},
      {"classic just tall enough for 4:3 at full width", 330, 250, PixelShape::Classic, {0, 1, 330, 247}},
      {"square, too small for scale 1, still whole", 300, 200, PixelShape::Square, {0, 6, 300, 187}},
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(pictureArea(testCase.width, testCase.height, testCase.shape), testCase.area) << testCase.name;
  }
}

TEST(PictureGeometryTest, TheWindowStartsAt4To3InAbout85PercentOfTheDesktop) {
  struct Case {
    const char* name;
    int desktopWidth;
    int desktopHeight;
    WindowSize size;
  };
  // The tighter side decides: 85 percent of 1080 is 918 high, which makes 1224 wide at 4:3. On the
  // tall desktop the width is the limit, 918, and three quarters of it, 688.5, is cut to 688.
  const Case cases[] = {
      {"full HD", 1920, 1080, {1224, 918}},
      {"5:4", 1280, 1024, {1088, 816}},
      {"4K", 3840, 2160, {2448, 1836}},
      {"tall", 1080, 1920, {918, 688}},
      {"too small a desktop gets the smallest window", 300, 200, kSmallestWindow},
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(startingWindowSize(testCase.desktopWidth, testCase.desktopHeight), testCase.size) << testCase.name;
  }
}

}  // namespace
}  // namespace manyfold
