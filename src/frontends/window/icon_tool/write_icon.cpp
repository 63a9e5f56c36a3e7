// Writes the program's icon, for installing beside the program and for the browser page's web app manifest:
//   manyfold_icon SIZE FILE    a PNG of four colours, SIZE pixels: the icon at the largest whole scale that
//                              fits, in the middle of a black square (128 px: each icon pixel 2 px, a border
//                              of 16)
//   manyfold_icon svg FILE     the scalable icon: one square a run of pixels of a colour on a row
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "frontends/shared/palette.h"
#include "frontends/window/png_writer.h"
#include "frontends/window/window_icon.h"

namespace {

void writeSvg(std::ostream& out) {
  const std::vector<manyfold::Colour> picture = manyfold::iconPicture();
  const int size = manyfold::kIconSize;
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << size << "\" height=\"" << size << "\" viewBox=\"0 0 "
      << size << ' ' << size << "\" shape-rendering=\"crispEdges\">\n"
      << "<rect width=\"" << size << "\" height=\"" << size << "\" fill=\"#000000\"/>\n";
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size;) {
      const manyfold::Colour colour = picture[y * size + x];
      int end = x + 1;
      while (end < size && picture[y * size + end] == colour) ++end;
      if (colour != manyfold::Colour::Black) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%06X", static_cast<unsigned>(manyfold::rgbOf(colour)));
        out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << end - x << "\" height=\"1\" fill=\"" << hex
            << "\"/>\n";
      }
      x = end;
    }
  }
  out << "</svg>\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: manyfold_icon SIZE|svg FILE\n";
    return 2;
  }
  const std::string_view kind = argv[1];
  std::ofstream out(argv[2], std::ios::binary);
  if (kind == "svg") {
    writeSvg(out);
  } else {
    const int size = std::stoi(argv[1]);
    if (size < manyfold::kIconSize || size > 4096) {
      std::cerr << "manyfold_icon: the size must be " << manyfold::kIconSize << " to 4096 pixels\n";
      return 2;
    }
    manyfold::writeFourColourPng(out, manyfold::iconImageOfSize(size));
  }
  out.close();
  if (!out) {
    std::cerr << "manyfold_icon: cannot write " << argv[2] << '\n';
    return 1;
  }
  return 0;
}
