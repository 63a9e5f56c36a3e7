#pragma once
// The class folder as a long-running server keeps it: the names it holds are kept in memory, so an upload
// looks up the few names beside its own instead of reading the folder's list, whatever the folder's size.
// The folder is listed once, at the start; the saves made through this folder keep the names true at once;
// on this computer's own disks inotify tells of every change that another program makes (a queue run over
// has the folder listed again); on a shared folder, whose other computers inotify does not hear, the folder
// is listed again whenever its modification time moved other than by a save of this folder's own. Safe to
// use from many threads.
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/current_folder.h"
#include "seams/score_folder.h"

namespace manyfold {

class WatchedFolder : public ScoreFolder {
 public:
  // How the folder's changes are followed: by inotify where it sees them all (a folder on this computer's own
  // disks), else by the folder's modification time (a shared folder, or inotify unavailable).
  enum class Watch { Inotify, ModificationTime };

  explicit WatchedFolder(const std::string& folder, Watch watch = Watch::Inotify);
  WatchedFolder(const WatchedFolder&) = delete;
  WatchedFolder& operator=(const WatchedFolder&) = delete;
  ~WatchedFolder() override;

  const std::string& path() const override { return inner_.path(); }
  CreatedFile createTemporary(const std::string& name) override;
  Status renameOver(const std::string& from, const std::string& to) override;
  Status renameNew(const std::string& from, const std::string& to) override;
  Status flushFolder() override { return inner_.flushFolder(); }
  void remove(const std::string& name) override;
  StoredFile read(const std::string& name, std::size_t limit) override;
  std::vector<std::string> names(std::string_view prefix, std::size_t limit) override;
  std::optional<std::chrono::seconds> age(const std::string& name) override { return inner_.age(name); }

  // How often the whole folder has been listed so far: once, unless it changed under the server unseen.
  int listings() const;

 private:
  // The folder's identity and modification time, as one stat gives them.
  struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    bool operator==(const Stamp& other) const;
  };

  void catchUpLocked();
  void readEventsLocked();
  void listLocked();
  void lookAgainLocked(const std::string& name);
  std::optional<Stamp> stampNow() const;
  // After a change of the folder's own: notes the names it touched as they are on the disk now.
  void changedLocked(std::initializer_list<const std::string*> touched);

  CurrentFolder inner_;
  mutable std::mutex guard_;
  int inotify_ = -1;  // the watch's descriptor; -1 when the folder is followed by its modification time alone
  bool listed_ = false;
  int listings_ = 0;
  std::optional<Stamp> known_;  // the folder's stamp as the names were last known true
  std::set<std::string, std::less<>> names_;
};

}  // namespace manyfold
