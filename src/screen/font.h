#pragma once
#include <array>
#include <cstdint>
namespace manyfold {
// One glyph of the 8x8 text font: eight rows from top to bottom; in each row bit 7 is the leftmost pixel.
using Glyph = std::array<std::uint8_t, 8>;
// The glyph drawn for a character cell. Printable ASCII (32 to 126) has its own glyph; every other character shows as a
// blank cell.
const Glyph& glyphFor(char character);
}  // namespace manyfold
