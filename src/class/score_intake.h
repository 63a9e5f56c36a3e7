#pragma once
// Taking in a score file that a page sent: only a well-formed score file of at most 1 MiB, read with the
// lesson's own reader, named from its own header as the lesson names it, and saved into the class folder
// by the safe replacement. A file that holds another student's lesson is never replaced; the earlier
// lesson of a student who started again is kept in the folder's subfolder "earlier". Sending the same
// file again writes nothing twice.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "bank/item_bank.h"

namespace manyfold {

inline constexpr std::string_view kEarlierFolder = "earlier";

struct IntakeResult {
  int status = 0;         // 200 saved (or already there), 400 not a score file, 413 too large, 507/500 not now
  std::string savedName;  // the file's name in the class folder, for 200
  std::string problem;    // why not, for the others, in words
};

// How a file already in the folder under the new file's name relates to the new one.
enum class StoredRelation { OtherStudent, SameLesson, LaterSameLesson, EarlierLesson, LaterLesson };

class ScoreIntake {
 public:
  explicit ScoreIntake(std::filesystem::path folder);

  // Takes in one upload; safe to call from many threads. Uploads of students whose files could share a
  // name are taken one at a time; the others are saved side by side.
  IntakeResult take(std::string_view bytes);

 private:
  IntakeResult takeNamed(std::string_view bytes, const std::string& usual);
  std::shared_ptr<std::mutex> nameLock(const std::string& usual);

  std::filesystem::path folder_;
  ItemBank bank_;
  std::mutex locksGuard_;
  std::map<std::string, std::shared_ptr<std::mutex>> nameLocks_;
};

// The relation of `stored` to `arriving`, both well-formed score files of the same name.
StoredRelation storedRelation(std::string_view stored, std::string_view arriving, const ItemBank& bank);

// The file name the lesson gives a score file of this student, with each character that a file system may
// refuse replaced by "_".
std::string usualFileName(const std::string& loginName, const std::string& classSection);

}  // namespace manyfold
