#pragma once
// Where the 320x200 picture stands in a window or a browser page. By default it has the 4:3 shape of the
// screens it was made for (each pixel 5 wide by 6 high); square pixels come at a whole-number scale. Either
// way it is centred, with black bars where the drawing area's shape differs, and never drawn smaller than its
// own 320x200 pixels while the area holds them, so that no column or row of a letter is dropped.
namespace manyfold {

enum class PixelShape { Classic, Square };

struct PictureArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PictureArea&, const PictureArea&) = default;
};

struct WindowSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// The smallest window: the picture's own pixels, one real pixel each.
inline constexpr WindowSize kSmallestWindow{320, 200};

// The picture's place in a drawing area of the given size (in real pixels, so high-DPI screens stay sharp).
PictureArea pictureArea(int outputWidth, int outputHeight, PixelShape shape);

// The window's first size: the classic picture as large as fits in 85% of the desktop.
WindowSize startingWindowSize(int desktopWidth, int desktopHeight);

}  // namespace manyfold
