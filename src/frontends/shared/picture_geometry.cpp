// The picture's scaling and letterboxing, as plain arithmetic on sizes.
#include "frontends/shared/picture_geometry.h"

#include <algorithm>

#include "screen/virtual_screen.h"

namespace manyfold {

namespace {

// A pixel of the classic screen is 5 wide by 6 high, so the whole picture is 1600 by 1200: 4:3.
constexpr int kClassicPixelWidth = 5;
constexpr int kClassicPixelHeight = 6;
constexpr int kDesktopSharePercent = 85;

// The largest size of the given shape that fits in the area.
WindowSize fit(int areaWidth, int areaHeight, int shapeWidth, int shapeHeight) {
  const long long width = areaWidth;
  const long long height = areaHeight;
  if (width * shapeHeight <= height * shapeWidth) {
    return {areaWidth, static_cast<int>(width * shapeHeight / shapeWidth)};
  }
  return {static_cast<int>(height * shapeWidth / shapeHeight), areaHeight};
}

WindowSize classicFit(int areaWidth, int areaHeight) {
  return fit(areaWidth, areaHeight, kScreenWidth * kClassicPixelWidth, kScreenHeight * kClassicPixelHeight);
}

WindowSize squareFit(int areaWidth, int areaHeight) {
  const int scale = std::min(areaWidth / kScreenWidth, areaHeight / kScreenHeight);
  // An area too small for scale 1 still shows the whole picture, smaller and less even.
  if (scale < 1) return fit(areaWidth, areaHeight, kScreenWidth, kScreenHeight);
  return {kScreenWidth * scale, kScreenHeight * scale};
}

}  // namespace

PictureArea pictureArea(int outputWidth, int outputHeight, PixelShape shape) {
  const WindowSize size =
      shape == PixelShape::Classic ? classicFit(outputWidth, outputHeight) : squareFit(outputWidth, outputHeight);
  return {(outputWidth - size.width) / 2, (outputHeight - size.height) / 2, size.width, size.height};
}

WindowSize startingWindowSize(int desktopWidth, int desktopHeight) {
  const WindowSize size =
      classicFit(desktopWidth * kDesktopSharePercent / 100, desktopHeight * kDesktopSharePercent / 100);
  return {std::max(size.width, kSmallestWindow.width), std::max(size.height, kSmallestWindow.height)};
}

}  // namespace manyfold
