#pragma once
// Tells of every change of a score file in the class folder and its "earlier/", whoever made it (an upload, a
// native lesson saving into a shared folder, a teacher tidying up): Linux's inotify, on a thread of its own.
// Where inotify cannot see every change (a network share written from another computer), the folders' times
// are looked at every few seconds as well, and a change that inotify did not tell is told as "lost track".
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace manyfold {

class FolderWatch {
 public:
  // `changed` gets a name as the report names it ("CBRENAX.KVX", "earlier/CBRENAX-2.KVX"); `lostTrack` says
  // that any file may have changed. Both are called on the watch's thread.
  using Changed = std::function<void(const std::string& name)>;
  using LostTrack = std::function<void()>;

  FolderWatch(std::filesystem::path folder, Changed changed, LostTrack lostTrack,
              std::chrono::milliseconds lookAgain = std::chrono::seconds(5));
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

 private:
  void watch();
  void watchEarlier();
  bool readEvents();
  bool foldersChangedUnseen();

  std::filesystem::path folder_;
  Changed changed_;
  LostTrack lostTrack_;
  std::chrono::milliseconds lookAgain_;
  int inotify_ = -1;
  int folderWatch_ = -1;
  int earlierWatch_ = -1;
  int stopPipe_[2] = {-1, -1};
  bool eventsSinceLook_ = false;
  std::filesystem::file_time_type folderTime_{};
  std::filesystem::file_time_type earlierTime_{};
  std::thread thread_;  // last: it starts once everything above is in place
};

}  // namespace manyfold
