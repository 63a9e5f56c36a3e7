// The student address's QR code: libqrencode's modules, drawn in half blocks and as SVG.
#include "class/qr_code.h"

#include <gtest/gtest.h>

namespace {

TEST(QrCodeTest, TheTerminalAndTheSvgDrawEveryModule) {
  const std::optional<manyfold::QrModules> modules = manyfold::qrModules("http://192.168.1.20:8080/");
  ASSERT_TRUE(modules);
  EXPECT_EQ(modules->size, 25);  // version 2 at medium error correction
  const std::string terminal = manyfold::terminalQr(*modules);
  // A quiet zone of 2 on each side; two rows of modules per line.
  EXPECT_EQ(std::count(terminal.begin(), terminal.end(), '\n'), (25 + 4 + 1) / 2);
  const std::string svg = manyfold::svgQr(*modules);
  int dark = 0;
  for (const bool module : modules->dark) dark += module ? 1 : 0;
  std::size_t squares = 0;
  for (std::size_t at = svg.find("h1v1h-1z"); at != std::string::npos; at = svg.find("h1v1h-1z", at + 1)) ++squares;
  EXPECT_EQ(squares, static_cast<std::size_t>(dark));
  EXPECT_NE(svg.find("viewBox=\"0 0 33 33\""), std::string::npos);
}

}  // namespace
