// Writes the program's icon as a PNG file at build time, for installing beside the program:
//   manyfold_icon SIZE FILE    (SIZE a multiple of the icon's 48 pixels)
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
  if (size < manyfold::kIconSize || size % manyfold::kIconSize != 0) {
    std::cerr << "manyfold_icon: the size must be a multiple of " << manyfold::kIconSize << '\n';
    return 2;
  }
  std::ofstream out(argv[2], std::ios::binary);
  manyfold::writePng(out, manyfold::iconImage(size / manyfold::kIconSize));
  out.close();
  if (!out) {
    std::cerr << "manyfold_icon: cannot write " << argv[2] << '\n';
    return 1;
  }
  return 0;
}
