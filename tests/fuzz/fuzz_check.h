#pragma once
// What the fuzz targets share: a check that fails says what went wrong and aborts, so that libFuzzer keeps
// the input as a finding; and the keys a typed line may hold, as the targets' own account of them.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "screen/keys.h"

namespace manyfold::fuzz {

[[noreturn]] inline void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
  std::abort();
}

inline void check(bool holds, const std::string& what) {
  if (!holds) fail(what);
}

// Printable ASCII and the tab.
inline bool isTypable(char character) {
  const auto code = static_cast<unsigned char>(character);
  return character == kTab || (code >= 32 && code < 127);
}

}  // namespace manyfold::fuzz
