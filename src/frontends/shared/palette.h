#pragma once
// The four colours of the screen as the window and the browser page show them.
#include <array>
#include <cstdint>

#include "screen/virtual_screen.h"

namespace manyfold {

// 0xRRGGBB for black, cyan, magenta and white.
inline constexpr std::array<std::uint32_t, 4> kPalette = {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF};

inline std::uint32_t rgbOf(Colour colour) { return kPalette[static_cast<std::size_t>(colour) & 3]; }

}  // namespace manyfold
