#pragma once
// The program's icon, drawn from its title screen: the title's cyan frame around the white title, here as
// "MANY" over "FOLD" in the screen's own font, on black. The window shows it, and the build installs it.
#include <vector>

#include "frontends/window/png_writer.h"
#include "screen/virtual_screen.h"

namespace manyfold {

// The icon is this many screen pixels wide and high.
inline constexpr int kIconSize = 48;

// Its colours, row by row from the top.
std::vector<Colour> iconPicture();

// The icon with each screen pixel drawn `scale` real pixels wide and high.
RgbImage iconImage(int scale);

// The icon `size` pixels wide and high (48 or more): at the largest whole scale that fits, in the middle of a
// black square, as a web app's icons of 192 and 512 pixels are.
RgbImage iconImageOfSize(int size);

}  // namespace manyfold
