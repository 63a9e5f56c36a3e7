// Choosing the name of a lesson's file: leftovers first, then the series of names beside the usual one,
// each read back with the header reader to tell whose lesson it holds.
#include "scorefile/lesson_save.h"

#include <iterator>
#include <set>
#include <vector>

#include "scorefile/folder_save.h"
#include "scorefile/read_score_file.h"
#include "scorefile/read_score_header.h"
#include "scorefile/same_run.h"
#include "scorefile/score_file.h"
#include "scorefile/score_grammar.h"

namespace manyfold {

namespace {

constexpr int kMostNames = 100;                // NAME.KVX and NAME-2.KVX to NAME-100.KVX
constexpr std::size_t kMostEntries = 100'000;  // a folder is read this far for its names
constexpr std::string_view kRefusedCharacters = "/\\?:*\"<>|";
constexpr std::string_view kTemporaryMark = ".saving";
constexpr int kMostPlacings = 5;  // a name taken under the save's feet is chosen again this often

struct ReadFile {
  ScoreFileHeader header;
  std::vector<std::string_view> lines;
};

std::optional<ReadFile> readFile(std::string_view bytes) {
  if (bytes.size() > kScoreFileByteLimit) return std::nullopt;
  std::vector<std::string_view> lines = scoreFileLines(bytes);
  if (lines.empty()) return std::nullopt;
  ReadResult<ScoreFileHeader> header = parseHeaderLine(lines[0]);
  if (!header.value) return std::nullopt;
  return ReadFile{std::move(*header.value), std::move(lines)};
}

// "YYYYMMDDHHMMSS" from the header's "MM-DD-YYYY" and "HH:MM:SS", which then sort as time does.
std::string stampKey(const ScoreFileHeader& header) {
  const std::string& date = header.date;
  return date.substr(6, 4) + date.substr(0, 2) + date.substr(3, 2) + header.time.substr(0, 2) +
         header.time.substr(3, 2) + header.time.substr(6, 2);
}

bool isTemporaryName(std::string_view name) {
  const std::size_t mark = name.rfind(kTemporaryMark);
  if (!name.starts_with('.') || mark == std::string_view::npos || mark == 0) return false;
  const std::string_view tail = name.substr(mark + kTemporaryMark.size());
  const bool tildes = tail.find_first_not_of('~') == std::string_view::npos;
  const bool number =
      tail.size() > 1 && tail[0] == '-' && tail.find_first_not_of("0123456789", 1) == std::string_view::npos;
  return tildes || number;
}

// Removes the leftovers of killed saves: hidden names, which are few, each looked at for its age.
void removeLeftovers(ScoreFolder& folder) {
  for (const std::string& name : folder.names(".", kMostEntries)) {
    if (!isTemporaryName(name)) continue;
    const std::optional<std::chrono::seconds> age = folder.age(name);
    if (age && *age >= kLeftoverAge) folder.remove(name);
  }
}

// The names of the folder that the series of `safe` may take: those that begin with its stem.
std::set<std::string> namesOfSeries(ScoreFolder& folder, const std::string& safe) {
  const std::string stem =
      safe.ends_with(kScoreFileExtension) ? safe.substr(0, safe.size() - kScoreFileExtension.size()) : safe;
  std::vector<std::string> found = folder.names(stem, kMostEntries);
  return {std::make_move_iterator(found.begin()), std::make_move_iterator(found.end())};
}

// Why the file at `name` is not this lesson's to replace.
std::string whyPassedOver(const std::string& name, const StoredFile& stored) {
  if (!stored.readable) return name + " is there but cannot be read";
  if (!stored.mayReplace) return name + " belongs to another account, which alone may replace it";
  if (!readFile(stored.bytes)) return name + " is not a score file";
  return name + " holds another student's lesson";
}

// Why the lesson's file is not under its usual name; empty when it is.
std::string placeNote(const std::string& usual, const std::string& safe, const std::string& name,
                      const std::string& passedOver) {
  std::vector<std::string> notes;
  if (safe != usual) notes.push_back("the usual name " + usual + " holds characters that disks refuse");
  if (name != safe) notes.push_back(passedOver.empty() ? "this student's last save went to " + name : passedOver);
  std::string note;
  for (const std::string& part : notes) note += (note.empty() ? "" : "; ") + part;
  return note;
}
}  // namespace

std::string nameInSeries(const std::string& usual, int number) {
  if (number == 1) return usual;
  const bool extended = usual.ends_with(kScoreFileExtension);
  const std::string stem = extended ? usual.substr(0, usual.size() - kScoreFileExtension.size()) : usual;
  return stem + "-" + std::to_string(number) + (extended ? std::string(kScoreFileExtension) : "");
}

StoredComparison compareStored(std::string_view storedBytes, std::string_view newBytes, const LessonOwner& owner,
                               std::string_view storedRun, std::string_view newRun) {
  const std::optional<ReadFile> stored = readFile(storedBytes);
  if (!stored || stored->header.loginName != owner.loginName || stored->header.classSection != owner.classSection) {
    return {StoredRelation::OtherStudent, false};
  }
  const std::optional<ReadFile> fresh = readFile(newBytes);
  if (!fresh) return {StoredRelation::EarlierLesson, false};
  switch (relateSaves(storedRun, storedBytes, newRun, newBytes)) {
    case RunRelation::FirstHoldsSecond: return {StoredRelation::SameLesson, true};
    case RunRelation::SecondHoldsFirst: return {StoredRelation::SameLesson, false};
    case RunRelation::OtherRuns: break;
  }
  // Two runs saved in the same second: the one arriving now is the later.
  return {StoredRelation::EarlierLesson, stampKey(stored->header) > stampKey(fresh->header)};
}

std::string safeFileName(std::string_view name) {
  std::string safe(name);
  for (char& character : safe) {
    const auto code = static_cast<unsigned char>(character);
    if (code < 0x20 || code == 0x7f || kRefusedCharacters.find(character) != std::string_view::npos) character = '_';
  }
  // A name that begins with a dot is hidden in a folder's listing; only the file of a stop before anyone
  // signed in keeps its name ".KVX", which holds no student's lesson.
  if (safe.starts_with('.') && safe != kScoreFileExtension) safe.front() = '_';
  return safe;
}

Result<LessonPlace> placeLessonFile(ScoreFolder& folder, std::string_view newBytes, const LessonOwner& owner) {
  removeLeftovers(folder);
  const std::string usual = scoreFileName(owner.loginName, owner.classSection);
  const std::string safe = safeFileName(usual);
  const std::set<std::string> names = namesOfSeries(folder, safe);
  std::optional<std::string> firstFree;
  std::string passedOver;
  for (int number = 1; number <= kMostNames; ++number) {
    const std::string name = nameInSeries(safe, number);
    const StoredFile stored = names.contains(name) ? folder.read(name, kScoreFileByteLimit + 1) : StoredFile{};
    if (!stored.exists) {
      if (!firstFree) firstFree = name;
      continue;
    }
    const StoredComparison comparison =
        stored.readable && stored.mayReplace ? compareStored(stored.bytes, newBytes, owner) : StoredComparison{};
    if (comparison.relation != StoredRelation::OtherStudent) {
      return LessonPlace{name, comparison, placeNote(usual, safe, name, passedOver)};
    }
    if (passedOver.empty()) passedOver = whyPassedOver(name, stored);
  }
  if (!firstFree) return {ResultCode::NameTaken, "no free name: " + safe + " and the names after it are all taken"};
  return LessonPlace{*firstFree, std::nullopt, placeNote(usual, safe, *firstFree, passedOver)};
}

// A free name that another computer takes between the choice and the rename is chosen again.
LessonSave saveLessonFile(ScoreFolder& folder, std::string_view bytes, const LessonOwner& owner) {
  for (int attempt = 1;; ++attempt) {
    Result<LessonPlace> placed = placeLessonFile(folder, bytes, owner);
    if (!placed) return {scoreFileName(owner.loginName, owner.classSection), "", placed.status()};
    LessonPlace& place = placed.value();
    Status status = place.stored ? replaceInFolder(folder, place.name, bytes) : addToFolder(folder, place.name, bytes);
    if (status.code() != ResultCode::NameTaken || attempt == kMostPlacings) {
      return {std::move(place.name), std::move(place.note), std::move(status)};
    }
  }
}

}  // namespace manyfold
