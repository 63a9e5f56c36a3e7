// The steps of an upload: the size, the reader's verdict, the student; then the shared placement of the
// lesson's file in the class folder, and what the file already there means for the new one: the same bytes
// or a later save of the run (nothing to write), an earlier run (moved into "earlier" first), a later run
// (the new file is the earlier lesson and goes into "earlier" itself).
#include "class/score_intake.h"

#include <optional>

#include "class/http_status.h"
#include "platform/current_folder.h"
#include "scorefile/folder_save.h"
#include "scorefile/read_score_file.h"
#include "scorefile/score_file.h"

namespace manyfold {

namespace {

using namespace http_status;
constexpr int kNotAScoreFile = kBadRequest;
constexpr int kMostEarlierLessons = 99;
constexpr int kMostPlacings = 5;  // a free name taken under the upload's feet is placed again this often

IntakeResult cannotSave(const std::string& problem) { return {kCannotSave, {}, "cannot save now: " + problem}; }

bool holdsAllOf(const StoredComparison& stored) {
  return stored.relation == StoredRelation::SameLesson && stored.storedIsLater;
}

}  // namespace

ScoreIntake::ScoreIntake(std::filesystem::path folder) : folder_(std::move(folder)) { loadItemBank(bank_); }

IntakeResult ScoreIntake::take(std::string_view bytes) {
  if (bytes.size() > kScoreFileByteLimit) return {kTooLarge, {}, "a score file is at most 1 MiB"};
  const ReadResult<ScoreFileRecords> read = parseScoreFile(bytes, bank_);
  if (!read.value) return {kNotAScoreFile, {}, "not a score file: " + read.problem};
  const ScoreFileHeader& header = read.value->header;
  if (header.loginName.empty()) return {kNotAScoreFile, {}, "the score file names no student"};
  const LessonOwner owner{header.loginName, header.classSection};
  const std::shared_ptr<std::mutex> lock = nameLock(safeFileName(scoreFileName(owner.loginName, owner.classSection)));
  const std::scoped_lock saving(*lock);
  return takeFor(bytes, owner);
}

// One lock for every name a file of `usual` may take: its numbered names ("CBREN-2.KVX") are also the
// usual names of other logins ("BREN-2"), so the lock goes by the name without its number.
std::shared_ptr<std::mutex> ScoreIntake::nameLock(const std::string& usual) {
  std::string family = usual.substr(0, usual.rfind('.'));
  const std::size_t dash = family.rfind('-');
  if (dash != std::string::npos && dash + 1 < family.size() &&
      family.find_first_not_of("0123456789", dash + 1) == std::string::npos) {
    family.resize(dash);
  }
  const std::scoped_lock guard(locksGuard_);
  std::shared_ptr<std::mutex>& lock = nameLocks_[family];
  if (!lock) lock = std::make_shared<std::mutex>();
  return lock;
}

IntakeResult ScoreIntake::takeFor(std::string_view bytes, const LessonOwner& owner) {
  CurrentFolder folder(folder_.string());
  for (int attempt = 1;; ++attempt) {
    const Result<LessonPlace> placed = placeLessonFile(folder, bytes, owner);
    if (!placed) return cannotSave(placed.message());
    if (placed.value().stored) return takeOver(folder, placed.value(), bytes, owner);
    // A free name is taken only while it is free, never by a second look at the folder that may see what this
    // one could not (a file that could not be read, or the student's earlier run saved there meanwhile from
    // another computer): that file would be replaced without going into "earlier".
    const std::string& name = placed.value().name;
    const Status added = addToFolder(folder, name, bytes);
    if (added) return {kOk, name, {}};
    if (added.code() != ResultCode::NameTaken || attempt == kMostPlacings) return cannotSave(added.message());
  }
}

// The lesson's name holds a file of the same student: the same run, or another run to keep in "earlier".
IntakeResult ScoreIntake::takeOver(ScoreFolder& folder, const LessonPlace& place, std::string_view bytes,
                                   const LessonOwner& owner) {
  const StoredComparison& stored = *place.stored;
  if (holdsAllOf(stored)) return {kOk, place.name, {}};
  if (stored.relation == StoredRelation::EarlierLesson) {
    if (stored.storedIsLater) return keepEarlier(bytes, owner);
    // Read again to be kept: a read that fails now would keep nothing of the run it replaces.
    const StoredFile earlierRun = folder.read(place.name, kScoreFileByteLimit + 1);
    if (!earlierRun.readable) {
      return cannotSave("cannot read " + place.name + " to keep it in " + std::string(kEarlierFolder));
    }
    if (IntakeResult kept = keepEarlier(earlierRun.bytes, owner); kept.status != kOk) return kept;
  }
  if (const Status replaced = replaceInFolder(folder, place.name, bytes); !replaced) {
    return cannotSave(replaced.message());
  }
  return {kOk, place.name, {}};
}

// The subfolder keeps every earlier run: a file there is replaced only by a later save of its own run.
IntakeResult ScoreIntake::keepEarlier(std::string_view bytes, const LessonOwner& owner) {
  const std::filesystem::path path = folder_ / kEarlierFolder;
  std::error_code failure;
  std::filesystem::create_directory(path, failure);
  if (failure) return cannotSave("cannot make the folder " + path.string() + ": " + failure.message());
  CurrentFolder earlier(path.string());
  const std::string usual = safeFileName(scoreFileName(owner.loginName, owner.classSection));
  for (int number = 1; number <= kMostEarlierLessons; ++number) {
    const std::string name = nameInSeries(usual, number);
    const StoredFile stored = earlier.read(name, kScoreFileByteLimit + 1);
    if (stored.exists) {
      if (!stored.readable || !stored.mayReplace) continue;
      const StoredComparison comparison = compareStored(stored.bytes, bytes, owner);
      if (comparison.relation != StoredRelation::SameLesson) continue;
      if (comparison.storedIsLater) return {kOk, std::string(kEarlierFolder) + "/" + name, {}};
    }
    if (const Status replaced = replaceInFolder(earlier, name, bytes); !replaced) return cannotSave(replaced.message());
    return {kOk, std::string(kEarlierFolder) + "/" + name, {}};
  }
  return cannotSave("the folder " + path.string() + " holds too many earlier lessons of " + usual);
}

}  // namespace manyfold
