// The key from getrandom(2), which blocks only until the kernel's random source is ready at boot.
#include "class/access_key.h"

#include <sys/random.h>

#include <array>
#include <cerrno>

namespace manyfold {

std::optional<std::string> makeAccessKey() {
  std::array<unsigned char, kAccessKeyBytes> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // getrandom may deliver fewer bytes than asked for, so each round requests only the remainder,
    // and a call interrupted by a signal is simply repeated.
    const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    filled += static_cast<std::size_t>(got);
  }
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string key;
  for (const unsigned char byte : bytes) {
    // High half first: the byte 0xa7 becomes "a7".
    key += kDigits[byte >> 4U];
    key += kDigits[byte & 0xFU];
  }
  return key;
}

bool keysMatch(std::string_view key, std::string_view offered) {
  // Differences are gathered without an early return. A length mismatch alone already makes the
  // result false, and a shorter offer is compared as if padded with zeros.
  unsigned difference = key.size() == offered.size() ? 0U : 1U;
  for (std::size_t index = 0; index < key.size(); ++index) {
    const char given = index < offered.size() ? offered[index] : '\0';
    difference |= static_cast<unsigned char>(key[index]) ^ static_cast<unsigned char>(given);
  }
  return difference == 0;
}

}  // namespace manyfold
