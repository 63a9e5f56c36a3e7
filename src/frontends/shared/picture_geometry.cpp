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

// A window too small for the 4:3 shape at full size (320x200 to 320x240, say) shows square pixels at scale 1.
PictureArea pictureArea(int outputWidth, int outputHeight, PixelShape shape) {
  WindowSize size = squareFit(outputWidth, outputHeight);
  if (shape == PixelShape::Classic) {
    const WindowSize classic = classicFit(outputWidth, outputHeight);
    if (classic.width >= kScreenWidth && classic.height >= kScreenHeight) size = classic;
  }
  return {(outputWidth - size.width) / 2, (outputHeight - size.height) / 2, size.width, size.height};
}

WindowSize startingWindowSize(int desktopWidth, int desktopHeight) {
  const WindowSize size =
      classicFit(desktopWidth * kDesktopSharePercent / 100, desktopHeight * kDesktopSharePercent / 100);
  return {std::max(size.width, kSmallestWindow.width), std::max(size.height, kSmallestWindow.height)};
}

}  // namespace manyfold
