// Writes the program's icon as a PNG file of four colours, for installing beside the program and for the
// browser page's web app manifest:
//   manyfold_icon SIZE FILE    (SIZE 48 pixels or more; not a multiple of 48, it has a black margin)
#include <fstream>
#include <iostream>
#include <string>

#include "frontends/window/png_writer.h"
#include "frontends/window/window_icon.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: manyfold_icon SIZE FILE\n";
    return 2;
  }
  const int size = std::stoi(argv[1]);
  if (size < manyfold::kIconSize || size > 4096) {
    std::cerr << "manyfold_icon: the size must be " << manyfold::kIconSize << " to 4096 pixels\n";
    return 2;
  }
  std::ofstream out(argv[2], std::ios::binary);
  manyfold::writeFourColourPng(out, manyfold::iconImageOfSize(size));
  out.close();
  if (!out) {
    std::cerr << "manyfold_icon: cannot write " << argv[2] << '\n';
    return 1;
  }
  return 0;
}
