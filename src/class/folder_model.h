#pragma once
// The class folder as the teacher's page and its report see it, kept in memory: every score file read and
// folded once, and read again only when it changes; the class report made from the folded files after a
// change, and kept until the next one. A new file costs the reading of that file and the folding of the
// class, never a reading of the whole folder, however many files it holds.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "bank/item_bank.h"
#include "report/class_folder.h"
#include "report/class_report.h"

namespace manyfold {

class FolderModel {
 public:
  explicit FolderModel(std::filesystem::path folder);

  // Every file read afresh: at the start, and whenever the folder's watch lost track of it.
  void readAll();
  // The file `name` ("CBRENAX.KVX", "earlier/CBRENAX-2.KVX") was written, renamed, or removed: it is read
  // again, or forgotten. A name that is not a score file's changes nothing.
  void fileChanged(const std::string& name);

  // Grows with every change of the files.
  unsigned long long version() const;
  // The folded folder as it stands, as readClassFolder would give it.
  ClassFolder classFolder() const;
  // The class report of the folder, made at most once per change.
  std::shared_ptr<const ClassReport> report(const std::string& madeOn);

 private:
  struct File {
    std::optional<FoldedLesson> lesson;
    std::string problem;  // why it is not taken, when it is not
  };
  using FileKey = std::pair<bool, std::string>;  // in "earlier/", and the name there: the report's order
  void readFile(const FileKey& key);

  std::filesystem::path folder_;
  ItemBank bank_;
  mutable std::mutex guard_;
  std::map<FileKey, File> files_;
  std::string earlierProblem_;  // why "earlier/" could not be read, when it could not
  std::string buffer_;
  unsigned long long version_ = 0;
  std::shared_ptr<const ClassReport> report_;
  unsigned long long reportVersion_ = 0;
  std::string reportMadeOn_;
};

}  // namespace manyfold
