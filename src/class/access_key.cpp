// The key from getrandom(2), which blocks only until the kernel's random source is ready at boot; its file
// written through a temporary file and a rename, so that a key is never half written.
#include "class/access_key.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace manyfold {

namespace {
constexpr std::string_view kDigits = "0123456789abcdef";
constexpr mode_t kKeyMode = 0600;
constexpr mode_t kFolderMode = 0700;

bool isKey(std::string_view text) {
  return text.size() == 2 * kAccessKeyBytes && text.find_first_not_of(kDigits) == std::string_view::npos;
}

// The key in the file, when it holds one that only its owner may read.
std::optional<std::string> keptKey(const std::filesystem::path& keyFile) {
  const int file = ::open(keyFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (file < 0) return std::nullopt;
  struct stat status {};
  char text[2 * kAccessKeyBytes + 2] = {};
  const bool private_ = ::fstat(file, &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & 077) == 0 &&
                        status.st_uid == ::geteuid();
  const ssize_t count = private_ ? ::read(file, text, sizeof text - 1) : -1;
  ::close(file);
  if (count <= 0) return std::nullopt;
  std::string key(text, static_cast<std::size_t>(count));
  while (!key.empty() && key.back() == '\n') key.pop_back();
  return isKey(key) ? std::optional(key) : std::nullopt;
}

Status writeKey(const std::filesystem::path& keyFile, const std::string& key) {
  const std::filesystem::path folder = keyFile.parent_path();
  std::error_code failure;
  // Only a folder made here is made private: a key file named in a shared folder (/tmp, say) must not
  // take that folder from its other users.
  const bool made = std::filesystem::create_directories(folder, failure);
  if (failure) return {ResultCode::Failed, "cannot make the folder " + folder.string() + ": " + failure.message()};
  if (made) ::chmod(folder.c_str(), kFolderMode);
  const std::filesystem::path temporary = keyFile.string() + ".new";
  ::unlink(temporary.c_str());
  const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kKeyMode);
  if (file < 0) return {ResultCode::Failed, "cannot write " + temporary.string() + ": " + std::strerror(errno)};
  const std::string text = key + "\n";
  const bool written =
      ::write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(file) == 0;
  ::close(file);
  if (!written || ::rename(temporary.c_str(), keyFile.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return {ResultCode::Failed, "cannot write " + keyFile.string() + ": " + std::strerror(errno)};
  }
  return {};
}
}  // namespace

std::optional<std::string> makeAccessKey() {
  std::array<unsigned char, kAccessKeyBytes> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    filled += static_cast<std::size_t>(got);
  }
  std::string key;
  for (const unsigned char byte : bytes) {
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

std::filesystem::path stateFolder(const StatePlaces& places) {
  if (!places.stateDirectory.empty()) {
    // systemd may give several, separated by ":"; the first is this unit's own.
    return places.stateDirectory.substr(0, places.stateDirectory.find(':'));
  }
  if (!places.xdgStateHome.empty() && places.xdgStateHome.starts_with('/')) {
    return std::filesystem::path(places.xdgStateHome) / "manyfold";
  }
  return std::filesystem::path(places.home) / ".local" / "state" / "manyfold";
}

std::filesystem::path keyFileFor(const std::filesystem::path& stateFolder, const std::filesystem::path& folder) {
  // FNV-1a over the path: the same folder always finds the same file.
  std::uint64_t digest = 14695981039346656037ULL;
  for (const char character : folder.string()) {
    digest ^= static_cast<unsigned char>(character);
    digest *= 1099511628211ULL;
  }
  std::string name = "class-key-";
  for (int shift = 60; shift >= 0; shift -= 4) name += kDigits[(digest >> static_cast<unsigned>(shift)) & 0xFU];
  return stateFolder / name;
}

Result<std::string> lastingKey(const std::filesystem::path& keyFile, bool makeNew) {
  if (!makeNew) {
    if (std::optional<std::string> kept = keptKey(keyFile)) return *kept;
  }
  const std::optional<std::string> key = makeAccessKey();
  if (!key) return {ResultCode::Failed, "the system gives no random bytes for the teacher's key"};
  if (Status written = writeKey(keyFile, *key); !written.ok()) return written;
  return *key;
}

}  // namespace manyfold
