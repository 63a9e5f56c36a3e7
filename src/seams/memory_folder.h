#pragma once
// The score folder's in-memory twin: its files are a map that a test reads directly, and the faults of a
// real disk (read-only, full, a failing flush, rename or flush of the folder) can be switched on one by one.
// Files of another account in a sticky folder refuse to be replaced, as on a disk.
//
// It also knows what a power cut would leave, as a disk does: a file's bytes survive once the file was
// flushed, and a new name, a rename or a removal once the folder was flushed after it. crash() drops the
// rest. Any one operation can be made to fail, or the power cut right after it, so that a test can run a
// save with each of its steps failing in turn.
#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "seams/score_folder.h"

namespace manyfold {

// Thrown by a MemoryFolder right after the operation at which the power is cut, once crash() has dropped
// what a power cut drops: the program goes no further, as a machine without power does not.
struct PowerCut {};

class MemoryFolder : public ScoreFolder {
 public:
  // The folder's names and their bytes as a reader sees them now. Files a test puts here count as safe on
  // the disk (they were there long before).
  std::map<std::string, std::string> files;
  std::optional<Status> createFailure;   // creating a file fails, as in a read-only folder
  std::optional<std::size_t> freeBytes;  // the disk is full once this many more bytes are written
  std::optional<Status> flushFailure;
  std::optional<Status> renameFailure;
  std::optional<Status> folderFlushFailure;  // the rename is done, but not known to be safe on the disk
  std::string folderPath = "/school/class";
  std::map<std::string, std::chrono::seconds> ages;  // how long ago a file was changed; now when not given
  std::set<std::string> othersFiles;                 // owned by another account in a sticky folder: not to be replaced
  // Files that another computer saves into the folder just before this one's next new name is given.
  std::map<std::string, std::string> savedMeanwhile;

  // Every call of the folder and of its new files is one operation, counted from 1: creating, writing,
  // flushing a file, renaming, flushing the folder, removing, reading, listing names and asking an age.
  int operations = 0;
  // The operation of this number fails with `injectedFailure` (a removal leaves the file, a read finds the
  // name but cannot read it, a listing finds no names, an age finds no file); with `failureStays`, so does
  // every one after it.
  std::optional<int> failingOperation;
  bool failureStays = false;
  Status injectedFailure{ResultCode::Failed, "Input/output error"};
  // The power is cut right after the operation of this number: crash(), then PowerCut is thrown.
  std::optional<int> powerCutAfter;

  // What the disk holds after a power cut: every name the folder's last flush made safe, each with the bytes
  // its file's last flush made safe. `files` becomes that.
  void crash();

  const std::string& path() const override { return folderPath; }
  CreatedFile createTemporary(const std::string& name) override;
  Status renameOver(const std::string& from, const std::string& to) override;
  Status renameNew(const std::string& from, const std::string& to) override;
  Status flushFolder() override;
  void remove(const std::string& name) override;
  StoredFile read(const std::string& name, std::size_t limit) override;
  std::vector<std::string> names(std::string_view prefix, std::size_t limit) override;
  std::optional<std::chrono::seconds> age(const std::string& name) override;

 private:
  class File;

  // The bytes of one file that a power cut leaves: those of its last flush. Shared by every name that
  // stands for the same file, as a file on a disk is one whatever names point at it.
  using SafeBytes = std::shared_ptr<std::string>;

  // Whether the operation now beginning is to fail; then, once it is done, the power cut if one is due.
  bool operationFails();
  void cutPowerIfDue();
  template <typename Outcome>
  Outcome done(Outcome outcome) {
    cutPowerIfDue();
    return outcome;
  }
  Status rename(const std::string& from, const std::string& to);
  void takeInFilesPutInPlace();

  std::map<std::string, SafeBytes> names_;      // each name's file now
  std::map<std::string, SafeBytes> safeNames_;  // the names as the folder's last flush left them
};

}  // namespace manyfold
