#pragma once
// The teacher's key: 128 random bits from the operating system, written as 32 hexadecimal digits. It lasts
// across restarts in a file that only the teacher's account reads (mode 0600, never in the class folder,
// which students can list), one file per class folder. A request's key is compared in constant time, so that
// the time of a refusal tells nothing about how much of a guess was right.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "seams/result.h"

namespace manyfold {

inline constexpr std::size_t kAccessKeyBytes = 16;

// A fresh key, or nothing when the operating system gives no random bytes.
std::optional<std::string> makeAccessKey();

// Whether `offered` is `key`, in a time that depends only on the lengths.
bool keysMatch(std::string_view key, std::string_view offered);

// Where the account running the server keeps its state, in this order: systemd's $STATE_DIRECTORY (a unit's
// StateDirectory=), $XDG_STATE_HOME/manyfold, HOME/.local/state/manyfold (HOME from the environment, else
// the account's own home).
struct StatePlaces {
  std::string stateDirectory;
  std::string xdgStateHome;
  std::string home;
};
std::filesystem::path stateFolder(const StatePlaces& places);

// The key file of the class folder `folder` (an absolute path) in `stateFolder`: "class-key-" and a digest of
// the path, so that each class folder has a key of its own.
std::filesystem::path keyFileFor(const std::filesystem::path& stateFolder, const std::filesystem::path& folder);

// The key kept in `keyFile`, or a new one written there (mode 0600, its folder made 0700) when there is none,
// it is not a key, others may read it, or `makeNew`.
Result<std::string> lastingKey(const std::filesystem::path& keyFile, bool makeNew);

}  // namespace manyfold
