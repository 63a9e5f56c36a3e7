// The steps of an upload: the size, the reader's verdict, the student, the name, then which file of the
// folder it may take: the usual name when it is free or holds this student's same lesson, else the next
// free name beside it ("CBRENAX-2.KVX"). Bytes already in the folder are not written again.
#include "class/score_intake.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "bank/records.h"
#include "platform/current_folder.h"
#include "scorefile/folder_save.h"
#include "scorefile/read_score_file.h"
#include "scorefile/score_file.h"

namespace manyfold {

namespace {

constexpr int kOk = 200;
constexpr int kNotAScoreFile = 400;
constexpr int kTooLarge = 413;
constexpr int kCannotSave = 507;
constexpr int kLastNameNumber = 99;
constexpr std::string_view kRefusedCharacters = "/\\?:*\"<>|";

std::optional<std::string> readStored(const std::filesystem::path& path) {
  std::error_code missing;
  if (!std::filesystem::is_regular_file(path, missing)) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return std::move(bytes).str();
}

// The name with " -N" before ".KVX" for N above 1: the files of two students sort side by side.
std::string numberedName(const std::string& usual, int number) {
  if (number == 1) return usual;
  const std::size_t dot = usual.rfind('.');
  return usual.substr(0, dot) + "-" + std::to_string(number) + usual.substr(dot);
}

// "YYYYMMDDhhmmss" from the header's "MM-DD-YYYY" and "HH:MM:SS", for telling which run came later.
std::string sortableStamp(const ScoreFileHeader& header) {
  const std::string& date = header.date;
  if (date.size() != 10) return {};
  std::string stamp = date.substr(6, 4) + date.substr(0, 2) + date.substr(3, 2);
  for (const char digit : header.time) {
    if (digit != ':') stamp += digit;
  }
  return stamp;
}

// Saves `bytes` into `folder` under `name`: the reason when that failed.
std::optional<std::string> saveInto(const std::filesystem::path& folder, const std::string& name, std::string_view bytes) {
  CurrentFolder target(folder.string());
  return replaceInFolder(target, name, bytes);
}

// Whether `bytes` already lie in `folder` under `usual` or one of its numbered names.
std::optional<std::string> nameHolding(const std::filesystem::path& folder, const std::string& usual,
                                       std::string_view bytes) {
  for (int number = 1; number <= kLastNameNumber; ++number) {
    const std::string name = numberedName(usual, number);
    const std::optional<std::string> stored = readStored(folder / name);
    if (!stored) return std::nullopt;
    if (*stored == bytes) return name;
  }
  return std::nullopt;
}

// The first free name in `folder` for a file that goes beside others of the same name.
std::optional<std::string> freeName(const std::filesystem::path& folder, const std::string& usual) {
  for (int number = 1; number <= kLastNameNumber; ++number) {
    const std::string name = numberedName(usual, number);
    std::error_code unknown;
    if (!std::filesystem::exists(std::filesystem::symlink_status(folder / name, unknown))) return name;
  }
  return std::nullopt;
}

IntakeResult cannotSave(const std::string& problem) { return {kCannotSave, {}, "cannot save now: " + problem}; }

// Keeps `bytes`, an earlier lesson of a student, in the subfolder of earlier lessons.
std::optional<std::string> keepEarlier(const std::filesystem::path& folder, const std::string& usual,
                                       std::string_view bytes) {
  const std::filesystem::path earlier = folder / kEarlierFolder;
  std::error_code failure;
  std::filesystem::create_directory(earlier, failure);
  if (failure) return failure.message();
  if (nameHolding(earlier, usual, bytes)) return std::nullopt;
  const std::optional<std::string> name = freeName(earlier, usual);
  if (!name) return "the folder " + earlier.string() + " holds too many earlier lessons of this student";
  return saveInto(earlier, *name, bytes);
}

}  // namespace

std::string usualFileName(const std::string& loginName, const std::string& classSection) {
  Roster roster;
  roster.studentCount = 1;
  roster.entry(1) = {loginName, classSection, 0};
  std::string name = scoreFileName(roster);
  for (char& character : name) {
    if (character == '\0' || kRefusedCharacters.find(character) != std::string_view::npos) character = '_';
  }
  return name;
}

StoredRelation storedRelation(std::string_view stored, std::string_view arriving, const ItemBank& bank) {
  const ReadResult<ScoreFileRecords> old = parseScoreFile(stored, bank);
  const ReadResult<ScoreFileRecords> fresh = parseScoreFile(arriving, bank);
  if (!old.value || !fresh.value) return StoredRelation::OtherStudent;
  const ScoreFileHeader& was = old.value->header;
  const ScoreFileHeader& now = fresh.value->header;
  if (was.loginName != now.loginName || was.classSection != now.classSection) return StoredRelation::OtherStudent;
  // Every save of one run makes both summaries longer; a fresh start begins them again.
  auto extends = [](const ScoreFileHeader& later, const ScoreFileHeader& earlier) {
    return later.namesSummary.starts_with(earlier.namesSummary) && later.scoresSummary.starts_with(earlier.scoresSummary);
  };
  if (extends(now, was)) return StoredRelation::SameLesson;
  if (extends(was, now)) return StoredRelation::LaterSameLesson;
  return sortableStamp(was) > sortableStamp(now) ? StoredRelation::LaterLesson : StoredRelation::EarlierLesson;
}

ScoreIntake::ScoreIntake(std::filesystem::path folder) : folder_(std::move(folder)) { loadItemBank(bank_); }

IntakeResult ScoreIntake::take(std::string_view bytes) {
  if (bytes.size() > kScoreFileByteLimit) return {kTooLarge, {}, "a score file is at most 1 MiB"};
  const ReadResult<ScoreFileRecords> read = parseScoreFile(bytes, bank_);
  if (!read.value) return {kNotAScoreFile, {}, "not a score file: " + read.problem};
  const ScoreFileHeader& header = read.value->header;
  if (header.loginName.empty()) return {kNotAScoreFile, {}, "the score file names no student"};
  const std::string usual = usualFileName(header.loginName, header.classSection);
  const std::shared_ptr<std::mutex> lock = nameLock(usual);
  const std::scoped_lock saving(*lock);
  return takeNamed(bytes, usual);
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

IntakeResult ScoreIntake::takeNamed(std::string_view bytes, const std::string& usual) {
  if (const auto already = nameHolding(folder_, usual, bytes)) return {kOk, *already, {}};
  if (const auto kept = nameHolding(folder_ / kEarlierFolder, usual, bytes)) {
    return {kOk, std::string(kEarlierFolder) + "/" + *kept, {}};
  }
  for (int number = 1; number <= kLastNameNumber; ++number) {
    const std::string name = numberedName(usual, number);
    const std::optional<std::string> stored = readStored(folder_ / name);
    std::optional<std::string> failure;
    if (stored) {
      switch (storedRelation(*stored, bytes, bank_)) {
        case StoredRelation::OtherStudent: continue;
        case StoredRelation::LaterSameLesson: return {kOk, name, {}};
        case StoredRelation::LaterLesson:
          if (auto problem = keepEarlier(folder_, usual, bytes)) return cannotSave(*problem);
          return {kOk, std::string(kEarlierFolder) + "/" + name, {}};
        case StoredRelation::EarlierLesson: failure = keepEarlier(folder_, usual, *stored); break;
        case StoredRelation::SameLesson: break;
      }
    } else {
      std::error_code unknown;
      if (std::filesystem::exists(std::filesystem::symlink_status(folder_ / name, unknown))) continue;
    }
    if (!failure) failure = saveInto(folder_, name, bytes);
    if (failure) return cannotSave(*failure);
    return {kOk, name, {}};
  }
  return cannotSave("the folder holds too many files named like " + usual);
}

}  // namespace manyfold
