// Encoding with medium error correction (a smudged projector screen still reads), then drawing the modules.
#include "class/qr_code.h"

#include <qrencode.h>

#include <memory>

namespace manyfold {

namespace {

// Turns a text into a square of dark and light modules, then draws it as block characters for a
// terminal or as an SVG picture. Both drawings read the square through QrModules::at, and each
// adds its own light border, whose width is counted in modules.
constexpr int kQuietZone = 2;
constexpr int kSvgQuietZone = 4;

}  // namespace

bool QrModules::at(int row, int column) const {
  // Outside the square everything is light, so terminalQr can walk over the border without a
  // special case.
  if (row < 0 || column < 0 || row >= size || column >= size) return false;
  return dark[static_cast<std::size_t>(row) * static_cast<std::size_t>(size) + static_cast<std::size_t>(column)];
}

std::optional<QrModules> qrModules(const std::string& text) {
  // Version 0 lets the library choose the smallest code that holds the text. The pointer frees the
  // code on every way out.
  const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M),
                                                             &QRcode_free);
  if (!code) return std::nullopt;
  QrModules modules;
  modules.size = code->width;
  const std::size_t count = static_cast<std::size_t>(code->width) * static_cast<std::size_t>(code->width);
  modules.dark.reserve(count);
  // Only the lowest bit tells dark from light; the other bits of the byte describe the module's
  // role.
  for (std::size_t index = 0; index < count; ++index) modules.dark.push_back((code->data[index] & 1U) != 0);
  return modules;
}

std::string terminalQr(const QrModules& modules) {
  std::string lines;
  const int first = -kQuietZone;
  const int last = modules.size + kQuietZone;
  // One character shows two rows, which keeps the modules about square. For size 21 the rows run
  // from -2 to 22, 25 in all, giving 13 lines.
  for (int row = first; row < last; row += 2) {
    for (int column = first; column < last; ++column) {
      const bool topLight = !modules.at(row, column);
      // With an odd number of rows the last line has no lower row, and its lower half is left
      // blank.
      const bool bottomLight = row + 1 < last && !modules.at(row + 1, column);
      if (topLight && bottomLight) {
        // The light modules are the ones printed, in the text's colour, so the code looks right
        // with light text on a dark background.
        lines += "\u2588";
      } else if (topLight) {
        lines += "\u2580";
      } else if (bottomLight) {
        lines += "\u2584";
      } else {
        lines += ' ';
      }
    }
    lines += '\n';
  }
  return lines;
}

std::string svgQr(const QrModules& modules) {
  // The border counts on both sides: size 21 gives 21 + 8 = 29.
  const std::string side = std::to_string(modules.size + 2 * kSvgQuietZone);
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + side + " " + side +
                    "\" shape-rendering=\"crispEdges\"><rect width=\"" + side + "\" height=\"" + side +
                    "\" fill=\"#fff\"/><path fill=\"#000\" d=\"";
  for (int row = 0; row < modules.size; ++row) {
    for (int column = 0; column < modules.size; ++column) {
      if (!modules.at(row, column)) continue;
      // The column is x and the row is y, both moved by the border: the module at row 0, column 0
      // becomes "M4 4h1v1h-1z", a square of side 1.
      svg.append("M").append(std::to_string(column + kSvgQuietZone)).append(" ");
      svg.append(std::to_string(row + kSvgQuietZone)).append("h1v1h-1z");
    }
  }
  svg += "\"/></svg>\n";
  return svg;
}

}  // namespace manyfold
