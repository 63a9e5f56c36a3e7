// The steps of an upload: the size, the reader's verdict, what a lesson writes, the student; then the shared
// placement of the lesson's file in the class folder, and what the file already there means for the new one:
// the same run's save that holds it (nothing to write), an earlier save of its run (replaced), an earlier
// run (moved into "earlier" first), a later run (the new file is the earlier lesson and goes into "earlier"
// itself). Each file's run id is remembered by its name.
#include "class/score_intake.h"

#include <algorithm>

#include "platform/current_folder.h"
#include "scorefile/folder_save.h"
#include "scorefile/read_score_file.h"
#include "scorefile/score_file.h"
#include "scorefile/upload_protocol.h"
#include "seams/system_failure.h"

namespace manyfold {

namespace {

constexpr int kMostEarlierLessons = 99;
constexpr int kMostPlacings = 5;  // a free name taken under the upload's feet is placed again this often
constexpr std::size_t kLessonLines = 1 + kBankSlots;
constexpr std::string_view kLineEnd = "\r\n";

// A failure of the folder as the upload's: a folder that is full or not there keeps its code, anything else
// is a failure to save now. Never a code that would tell the client the file itself is at fault.
Status cannotSave(ResultCode code, const std::string& problem) {
  const bool kept = code == ResultCode::NoSpace || code == ResultCode::NotThere;
  return {kept ? code : ResultCode::Failed, "cannot save now: " + problem};
}

Status cannotSave(const Status& failure) { return cannotSave(failure.code(), failure.message()); }

// Why the lines are not the lesson's 101, each ended by CR LF; nothing when they are.
std::optional<std::string> lineProblem(std::string_view bytes) {
  std::size_t lines = 0;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] == '\n' && (at == 0 || bytes[at - 1] != '\r')) {
      return "line " + std::to_string(lines + 1) + " ends in LF alone; a lesson ends every line with CR LF";
    }
    if (bytes[at] == '\r' && (at + 1 == bytes.size() || bytes[at + 1] != '\n')) {
      return "line " + std::to_string(lines + 1) + " holds a CR without LF";
    }
    if (bytes[at] == '\n') ++lines;
  }
  if (!bytes.ends_with(kLineEnd)) return "the last line has no line end; a lesson ends every line with CR LF";
  if (lines != kLessonLines) return "the file has " + std::to_string(lines) + " lines; a lesson writes 101";
  return std::nullopt;
}

bool isClassSection(std::string_view section) {
  return std::find(kClassSections.begin(), kClassSections.end(), section) != kClassSections.end();
}

}  // namespace

std::optional<std::string> notWrittenByALesson(std::string_view bytes, const ScoreFileRecords& records) {
  if (auto problem = lineProblem(bytes)) return problem;
  const ScoreFileHeader& header = records.header;
  const std::string expectedName = scoreFileName(header.loginName, header.classSection);
  if (header.fileName != expectedName) {
    return "the header names the file \"" + header.fileName + "\"; a lesson of this student names it \"" +
           expectedName + "\"";
  }
  if (records.items.empty()) return std::nullopt;
  if (header.loginName.empty() || header.loginName.size() > kLoginNameLength) {
    return "a file with items names a login of 1 to 8 characters, not \"" + header.loginName + "\"";
  }
  if (!isClassSection(header.classSection)) {
    return "a file with items names a class section from OPA to OPF, not \"" + header.classSection + "\"";
  }
  return std::nullopt;
}

ScoreIntake::ScoreIntake(std::filesystem::path folder, std::map<std::string, std::string> knownRuns,
                         EarlierGate earlierGate)
    : folder_(std::move(folder)),
      classFolder_(folder_.string()),
      earlierGate_(std::move(earlierGate)),
      runs_(std::move(knownRuns)) {
  loadItemBank(bank_);
}

UploadHead ScoreIntake::readHead(std::string_view bytes) const {
  const ReadResult<ScoreFileRecords> read = parseScoreFile(bytes.substr(0, kUploadByteLimit), bank_);
  if (!read.value) return {};
  const ScoreFileHeader& header = read.value->header;
  return {safeFileName(scoreFileName(header.loginName, header.classSection)), header.loginName, header.classSection};
}

Result<SavedUpload> ScoreIntake::take(std::string_view bytes, const std::string& runId, const std::string& address) {
  if (bytes.size() > kUploadByteLimit) return {ResultCode::TooLarge, "a score file is at most 1 MiB"};
  const ReadResult<ScoreFileRecords> read = parseScoreFile(bytes, bank_);
  if (!read.value) return {ResultCode::Refused, "not a score file: " + read.problem};
  if (auto problem = notWrittenByALesson(bytes, *read.value)) {
    return {ResultCode::Refused, "not a score file that a lesson writes: " + *problem};
  }
  const ScoreFileHeader& header = read.value->header;
  const LessonOwner owner{header.loginName, header.classSection};
  const std::shared_ptr<std::mutex> lock = nameLock(safeFileName(scoreFileName(owner.loginName, owner.classSection)));
  const std::scoped_lock saving(*lock);
  return takeFor(bytes, owner, runId, address);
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

std::string ScoreIntake::runOf(const std::string& name) {
  const std::scoped_lock guard(locksGuard_);
  const auto found = runs_.find(name);
  return found == runs_.end() ? std::string{} : found->second;
}

void ScoreIntake::noteRun(const std::string& name, const std::string& runId) {
  const std::scoped_lock guard(locksGuard_);
  runs_[name] = runId;
}

Result<SavedUpload> ScoreIntake::takeFor(std::string_view bytes, const LessonOwner& owner, const std::string& runId,
                                         const std::string& address) {
  SavedUpload saved{{}, owner.loginName, owner.classSection, {}, {}, true};
  ScoreFolder& folder = classFolder_;
  std::optional<LessonPlace> taken;
  for (int attempt = 1;; ++attempt) {
    const Result<LessonPlace> placed = placeLessonFile(folder, bytes, owner);
    if (!placed) return cannotSave(placed.status());
    if (placed.value().stored) {
      taken = placed.value();
      break;
    }
    // A free name is taken only while it is free, never by a second look at the folder that may see what this
    // one could not (a file that could not be read, or the student's earlier run saved there meanwhile from
    // another computer): that file would be replaced without going into "earlier".
    const std::string& name = placed.value().name;
    const Status added = addToFolder(folder, name, bytes);
    if (added) {
      noteRun(name, runId);
      saved.name = name;
      return saved;
    }
    if (added.code() != ResultCode::NameTaken || attempt == kMostPlacings) return cannotSave(added);
  }
  const LessonPlace& place = *taken;
  // Read again to be compared and kept: a file that cannot be read now is never replaced, as nothing of it
  // could be kept.
  const StoredFile stored = folder.read(place.name, kUploadByteLimit + 1);
  if (!stored.readable) return cannotSave(ResultCode::Failed, "cannot read " + place.name + " again");
  const std::string storedRun = runOf(place.name);
  const StoredComparison comparison = compareStored(stored.bytes, bytes, owner, storedRun, runId);
  const auto earlier = [&](std::string_view earlierBytes, const std::string& earlierRun) {
    return keepEarlier(earlierBytes, owner, earlierRun, address);
  };
  if (comparison.relation == StoredRelation::SameLesson && comparison.storedIsLater) {
    saved.name = place.name;
    saved.written = false;
    return saved;
  }
  if (comparison.relation == StoredRelation::EarlierLesson && !comparison.storedIsLater) {
    // A run already moved into earlier/ that sends again what it kept there (an answer lost on the way) is
    // confirmed under that name, even when it was saved in the same second as the file that replaced it.
    if (std::optional<std::string> held = heldInEarlier(bytes, owner, runId)) {
      saved.name = *held;
      saved.written = false;
      return saved;
    }
  }
  if (comparison.relation == StoredRelation::EarlierLesson && comparison.storedIsLater) {
    Result<std::string> kept = earlier(bytes, runId);
    if (!kept) return kept.status();
    saved.name = *kept;
    return saved;
  }
  if (comparison.relation == StoredRelation::EarlierLesson) {
    Result<std::string> moved = earlier(stored.bytes, storedRun);
    if (!moved) return moved.status();
    saved.movedEarlier = *moved;
    saved.replacedRun = storedRun;
  }
  if (const Status replaced = replaceInFolder(folder, place.name, bytes); !replaced) return cannotSave(replaced);
  noteRun(place.name, runId);
  saved.name = place.name;
  return saved;
}

// The file in earlier/ of the upload's run that holds all of it, when the server kept one.
std::optional<std::string> ScoreIntake::heldInEarlier(std::string_view bytes, const LessonOwner& owner,
                                                      const std::string& runId) {
  if (runId.empty()) return std::nullopt;
  const std::string prefix = std::string(kEarlierFolder) + "/";
  std::vector<std::string> names;
  {
    const std::scoped_lock guard(locksGuard_);
    for (const auto& [name, run] : runs_) {
      if (run == runId && name.starts_with(prefix)) names.push_back(name);
    }
  }
  CurrentFolder earlier((folder_ / kEarlierFolder).string());
  for (const std::string& name : names) {
    const StoredFile stored = earlier.read(name.substr(prefix.size()), kUploadByteLimit + 1);
    if (!stored.readable) continue;
    const StoredComparison comparison = compareStored(stored.bytes, bytes, owner, runId, runId);
    if (comparison.relation == StoredRelation::SameLesson && comparison.storedIsLater) return name;
  }
  return std::nullopt;
}

// The subfolder keeps every earlier run: a file there is replaced only by a later save of its own run, and a
// run new to it passes the gate first. The name given is "earlier/NAME".
Result<std::string> ScoreIntake::keepEarlier(std::string_view bytes, const LessonOwner& owner, const std::string& runId,
                                             const std::string& address) {
  const std::filesystem::path path = folder_ / kEarlierFolder;
  std::error_code failure;
  std::filesystem::create_directory(path, failure);
  if (failure) {
    return cannotSave(codeOfSystemError(failure.value()),
                      "cannot make the folder " + path.string() + ": " + failure.message());
  }
  CurrentFolder earlier(path.string());
  const std::string usual = safeFileName(scoreFileName(owner.loginName, owner.classSection));
  const std::string prefix = std::string(kEarlierFolder) + "/";
  for (int number = 1; number <= kMostEarlierLessons; ++number) {
    const std::string name = nameInSeries(usual, number);
    const StoredFile stored = earlier.read(name, kUploadByteLimit + 1);
    if (stored.exists) {
      if (!stored.readable || !stored.mayReplace) continue;
      const StoredComparison comparison = compareStored(stored.bytes, bytes, owner, runOf(prefix + name), runId);
      if (comparison.relation != StoredRelation::SameLesson) continue;
      if (comparison.storedIsLater) return prefix + name;
    } else if (Status gate = earlierGate_(owner, address); !gate.ok()) {
      return gate;  // one more run in "earlier" is what the gate counts
    }
    if (const Status replaced = replaceInFolder(earlier, name, bytes); !replaced) return cannotSave(replaced);
    noteRun(prefix + name, runId);
    return prefix + name;
  }
  return cannotSave(ResultCode::NoSpace, "the folder " + path.string() + " holds too many earlier lessons of " + usual);
}

}  // namespace manyfold
