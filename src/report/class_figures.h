#pragma once
// The class report's figures, as plain functions of the score files' records: a row per student, a row per
// item that anyone reached (hardest first), the summary line, and the spread of the scores over the class.
#include <optional>
#include <string>
#include <vector>

#include "scorefile/score_records.h"

namespace manyfold {

// A score file that was read, under its name in the folder.
struct ClassFile {
  std::string fileName;
  ScoreFileRecords records;
};

// First tries at a question: how many got a verdict, and how many of those were right.
struct FirstTries {
  int judged = 0;
  int right = 0;
  int missed() const { return judged - right; }
  friend bool operator==(const FirstTries&, const FirstTries&) = default;
};

struct StudentRow {
  std::string fileName;
  std::string loginName;
  std::string classSection;
  std::string date;
  std::string time;
  std::optional<long long> lastScore;  // none in a file saved before anyone signed in
  int itemsReached = 0;
  int itemsFinished = 0;
  FirstTries spelling;
  FirstTries pronunciation;
  FirstTries sentence;
  friend bool operator==(const StudentRow&, const StudentRow&) = default;
};

// A wrong answer and how often it was given.
struct Tally {
  std::string text;
  int count = 0;
  friend bool operator==(const Tally&, const Tally&) = default;
};

struct ItemRow {
  int slot = 0;
  std::string singular;
  int reached = 0;  // students
  FirstTries spelling;
  FirstTries pronunciation;
  FirstTries sentence;
  // Every wrong answer counted, most often first; the typed ones cut to the few most often given.
  std::vector<Tally> wrongSpellings;
  std::vector<Tally> wrongSounds;
  std::vector<Tally> wrongWords;
  int missed() const { return spelling.missed() + pronunciation.missed() + sentence.missed(); }
  friend bool operator==(const ItemRow&, const ItemRow&) = default;
};

inline constexpr std::size_t kMostWrongWords = 3;
inline constexpr std::size_t kHardestInSummary = 3;

// One student's row, from their file.
StudentRow studentRow(const ClassFile& file);
// Every file's row, by class section, login name, then date and time of the save.
std::vector<StudentRow> studentRows(const std::vector<ClassFile>& files);

// Whether `first` is harder than `second`: a larger share of its first tries missed, then more of them
// missed, then the earlier item.
bool harder(const ItemRow& first, const ItemRow& second);
// A row for every item reached in any file, hardest first.
std::vector<ItemRow> itemRows(const std::vector<ClassFile>& files);

struct ClassSummary {
  int students = 0;              // files with a student signed in
  int filesBeforeSignIn = 0;     // files saved before anyone signed in
  int itemsFinished = 0;         // by all students together
  std::vector<ItemRow> hardest;  // the hardest items that anyone missed, at most three
};
ClassSummary classSummary(const std::vector<StudentRow>& students, const std::vector<ItemRow>& hardestFirst);

// Scores from `low` to `high`, both included, and how many students' last scores fall there.
struct ScoreBin {
  long long low = 0;
  long long high = 0;
  int students = 0;
  friend bool operator==(const ScoreBin&, const ScoreBin&) = default;
};
inline constexpr std::size_t kMostScoreBins = 10;
// The students' last scores in bins of 1, 2, 5, 10, 20, 50, ... points (the narrowest that gives at most 10
// bins), from the bin of the lowest score to that of the highest; empty without scores.
std::vector<ScoreBin> scoreSpread(const std::vector<StudentRow>& students);

// A share in whole percent, rounded half up ("93%"), or "-" when there were no first tries.
std::string percentText(const FirstTries& tries);

}  // namespace manyfold
