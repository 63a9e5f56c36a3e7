// Writes the software centre's screenshot at build time: the title screen as the lesson draws it, taken from
// the lesson itself on the scripted front end, each screen pixel drawn 4 by 4.
//   manyfold_screenshot FILE
#include <fstream>
#include <iostream>

#include "frontends/scripted/scripted_lesson.h"
#include "frontends/shared/palette.h"
#include "frontends/window/png_writer.h"

namespace {

constexpr int kScale = 4;

manyfold::RgbImage pictureOf(const manyfold::VirtualScreen& screen) {
  manyfold::RgbImage image{manyfold::kScreenWidth * kScale, manyfold::kScreenHeight * kScale, {}};
  image.rgb.reserve(static_cast<std::size_t>(image.width) * image.height * 3);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t rgb = manyfold::rgbOf(screen.pixel(x / kScale, y / kScale));
      image.rgb.insert(image.rgb.end(), {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                         static_cast<std::uint8_t>(rgb)});
    }
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: manyfold_screenshot FILE\n";
    return 2;
  }
  manyfold::ScriptedLesson program;
  program.device.setIdleLimit(manyfold::Ticks{100000});
  program.device.when("CAPS LOCK ON").type("x");  // the notice's any key; then the title waits for S
  program.run();
  std::ofstream out(argv[1], std::ios::binary);
  manyfold::writePng(out, pictureOf(program.screen.screen()));
  out.close();
  if (!out) {
    std::cerr << "manyfold_screenshot: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
