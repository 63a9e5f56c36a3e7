#pragma once
// Taking in a score file that a page sent: only a well-formed score file of at most 1 MiB, read with the
// lesson's own reader, named from its own header as the lesson names it, and saved into the class folder
// by the same safe save as the native program's, which never replaces another student's lesson. The
// earlier lesson of a student who started again is kept in the folder's subfolder "earlier". Sending the
// same file again writes nothing twice.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "bank/item_bank.h"
#include "scorefile/lesson_save.h"

namespace manyfold {

struct IntakeResult {
  int status = 0;         // 200 saved (or already there), 400 not a score file, 413 too large, 507 not now
  std::string savedName;  // the file's name in the class folder ("earlier/..." for an earlier lesson), for 200
  std::string problem;    // why not, for the others, in words
};

class ScoreIntake {
 public:
  explicit ScoreIntake(std::filesystem::path folder);

  // Takes in one upload; safe to call from many threads. Uploads of students whose files could share a
  // name are taken one at a time; the others are saved side by side.
  IntakeResult take(std::string_view bytes);

 private:
  IntakeResult takeFor(std::string_view bytes, const LessonOwner& owner);
  IntakeResult takeOver(ScoreFolder& folder, const LessonPlace& place, std::string_view bytes,
                        const LessonOwner& owner);
  IntakeResult keepEarlier(std::string_view bytes, const LessonOwner& owner);
  std::shared_ptr<std::mutex> nameLock(const std::string& usual);

  std::filesystem::path folder_;
  ItemBank bank_;
  std::mutex locksGuard_;
  std::map<std::string, std::shared_ptr<std::mutex>> nameLocks_;
};

}  // namespace manyfold
