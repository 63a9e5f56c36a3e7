#pragma once
// The class report kept up to date in the background: the folder's watch (and the intake, at once) tells of
// each changed file, a thread of its own reads it into the folder model and, once the changes have settled
// for a moment, makes the report again and tells whoever waits for it (the teacher's event streams). No
// request ever waits for a report to be made, and the folder is read whole only at the start.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "class/folder_model.h"
#include "class/folder_watch.h"

namespace manyfold {

class ReportKeeper {
 public:
  // Reads the folder and makes the first report before it returns; `made` is called (on the keeper's thread)
  // after each report made since.
  ReportKeeper(std::filesystem::path folder, std::function<void()> made);
  ~ReportKeeper();
  ReportKeeper(const ReportKeeper&) = delete;
  ReportKeeper& operator=(const ReportKeeper&) = delete;

  // The file `name` ("CBRENAX.KVX", "earlier/CBRENAX-2.KVX") changed.
  void fileChanged(const std::string& name);

  // The last report made, and its number, which grows with each.
  std::shared_ptr<const ClassReport> report() const;
  unsigned long long version() const;
  // The changes told so far folded in now, on the caller's thread, for a page that must show them.
  void catchUp();
  // The folded folder as it stands, for a report of one student.
  ClassFolder classFolder() const { return model_.classFolder(); }

  // How long changes settle before the report is made again, and how long a stream of them may put it off.
  static constexpr std::chrono::milliseconds kSettle{150};
  static constexpr std::chrono::milliseconds kLongestDelay{1000};

 private:
  void work();
  // Folds in what is pending and makes the report; false when nothing was pending.
  bool foldPending();
  void makeReport();

  FolderModel model_;
  std::function<void()> made_;
  std::mutex foldGuard_;  // one folding at a time, the worker's or a caller's
  mutable std::mutex guard_;
  std::condition_variable changed_;
  std::set<std::string> pending_;
  bool everything_ = false;
  bool stopping_ = false;
  std::shared_ptr<const ClassReport> report_;
  unsigned long long version_ = 0;
  std::thread worker_;
  std::unique_ptr<FolderWatch> watch_;  // last: its thread calls into everything above
};

}  // namespace manyfold
