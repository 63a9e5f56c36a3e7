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

}  // namespace manyfold
