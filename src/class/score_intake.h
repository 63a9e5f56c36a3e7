#pragma once
// Taking in a score file that a page or a native lesson sent: only a file that a lesson can write, read with
// the lesson's own reader, named from its own header as the lesson names it, and saved into the class folder
// by the same safe save as the native program's, which never replaces another student's lesson. Each save
// carries its run's id: two runs of one student are always kept apart, the latest as the file and the others
// in the folder's subfolder "earlier", and the saves of one run extend one file. Sending the same file
// again writes nothing twice.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "bank/item_bank.h"
#include "platform/watched_folder.h"
#include "scorefile/lesson_save.h"
#include "scorefile/score_records.h"
#include "seams/result.h"

namespace manyfold {

// Why `bytes`, read as `records`, is no file a lesson writes; nothing when a lesson could have written it.
// A lesson writes exactly 101 lines, each ended by CR LF; a header whose file name is the one its student
// gives; and a file with any item in it only after a whole sign-in (a login of 1 to 8 characters, a section
// from OPA to OPF). A stop during sign-in may leave any login and section, but then no item.
std::optional<std::string> notWrittenByALesson(std::string_view bytes, const ScoreFileRecords& records);

struct SavedUpload {
  std::string name;       // in the class folder ("earlier/..." for an earlier run)
  std::string loginName;  // from the file's header
  std::string classSection;
  std::string movedEarlier;  // "earlier/NAME" when this upload moved another run there; else empty
  std::string replacedRun;   // that run's id, when known
  bool written = false;      // false when the folder held all of it already
};

// What an upload's header says, as far as it could be read: for the refusals' log lines.
struct UploadHead {
  std::string fileName;
  std::string loginName;
  std::string classSection;
};

class ScoreIntake {
 public:
  // Asked before a run goes into "earlier" (for `owner`, from `address`): a refusal there is the upload's.
  using EarlierGate = std::function<Status(const LessonOwner& owner, const std::string& address)>;

  // `knownRuns`: the run id of each file of the folder ("earlier/..." included), as the upload log tells. The
  // folder's names are read now and kept (platform/watched_folder.h), so an upload's cost does not grow with
  // the folder.
  ScoreIntake(std::filesystem::path folder, std::map<std::string, std::string> knownRuns, EarlierGate earlierGate);

  // Takes in one upload of run `runId` (empty when the client sent none) from `address`; safe to call from many
  // threads. Codes: Refused (no score file a lesson writes), TooLarge, Busy (the gate); NoSpace or NotThere
  // (the folder is full, or not there), Failed (anything else): cannot save now. Uploads of students whose
  // files could share a name are taken one at a time.
  Result<SavedUpload> take(std::string_view bytes, const std::string& runId, const std::string& address);

  // The file's name and student as its header gives them, for a refused upload; empty when unreadable.
  UploadHead readHead(std::string_view bytes) const;

 private:
  Result<SavedUpload> takeFor(std::string_view bytes, const LessonOwner& owner, const std::string& runId,
                              const std::string& address);
  Result<std::string> keepEarlier(std::string_view bytes, const LessonOwner& owner, const std::string& runId,
                                  const std::string& address);
  std::optional<std::string> heldInEarlier(std::string_view bytes, const LessonOwner& owner, const std::string& runId);
  std::string runOf(const std::string& name);
  void noteRun(const std::string& name, const std::string& runId);
  std::shared_ptr<std::mutex> nameLock(const std::string& usual);

  std::filesystem::path folder_;
  WatchedFolder classFolder_;
  ItemBank bank_;
  EarlierGate earlierGate_;
  std::mutex locksGuard_;  // the name locks and the runs
  std::map<std::string, std::shared_ptr<std::mutex>> nameLocks_;
  std::map<std::string, std::string> runs_;
};

}  // namespace manyfold
