#pragma once
// The student address as a QR code, for tablets: in the terminal (two rows of modules per line of half
// blocks) and as an SVG picture for the projector. libqrencode makes the modules.
#include <optional>
#include <string>
#include <vector>

namespace manyfold {

// The code's modules, row by row, true for a dark one, without the quiet zone.
struct QrModules {
  int size = 0;
  std::vector<bool> dark;
  bool at(int row, int column) const;
};

// The modules for `text`, or nothing when it cannot be encoded (too long).
std::optional<QrModules> qrModules(const std::string& text);

// Lines of half blocks with a quiet zone of light modules around; light is drawn as a full block, so the
// code reads dark on light on a terminal of light text on a dark ground.
std::string terminalQr(const QrModules& modules);

// An SVG picture, one square per dark module, on white with a quiet zone.
std::string svgQr(const QrModules& modules);

}  // namespace manyfold
