#pragma once
// A folder of the test's own under the system's temporary folder, removed with everything in it at the end.
// Tests and benchmarks both use it. A test that runs part of itself as another account asks for one that the
// other account can reach: the system's temporary folder may be closed to it (TMPDIR in a private folder, a
// /tmp of mode 0700), and the next open one is taken then.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace manyfold::testing {

// Whether every folder from the root down to `folder` lets any account pass through it.
inline bool otherAccountsReach(const std::filesystem::path& folder) {
  std::error_code failure;
  std::filesystem::path path = std::filesystem::absolute(folder, failure);
  for (; !failure && !path.empty(); path = path.parent_path()) {
    const auto permissions = std::filesystem::status(path, failure).permissions();
    if (failure || (permissions & std::filesystem::perms::others_exec) == std::filesystem::perms::none) return false;
    if (path == path.root_path()) return true;
  }
  return false;
}

enum class Reach { ThisAccount, OtherAccounts };

class TemporaryFolder {
 public:
  explicit TemporaryFolder(const std::string& prefix, Reach reach = Reach::ThisAccount) {
    std::string pattern = (baseFolder(reach) / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder " + pattern);
    path_ = pattern;
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }

 private:
  static std::filesystem::path baseFolder(Reach reach) {
    const std::filesystem::path system = std::filesystem::temp_directory_path();
    if (reach == Reach::ThisAccount || otherAccountsReach(system)) return system;
    for (const char* open : {"/var/tmp", "/dev/shm"}) {
      if (otherAccountsReach(open)) return open;
    }
    throw std::runtime_error("no temporary folder that other accounts can reach (" + system.string() + " is closed)");
  }

  std::filesystem::path path_;
};

}  // namespace manyfold::testing
