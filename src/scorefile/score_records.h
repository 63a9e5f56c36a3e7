#pragma once
// What a score file says once it is read back: the header's fields with the student and the scores of every
// save, and for every item the lesson reached, each answer with its verdict and where the lesson stopped.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace manyfold {

enum class Verdict { Right, Wrong };
enum class ItemQuestion { Spelling, Pronunciation, Sentence };

struct ChoiceAttempt {
  int choice = 0;                  // the position the marker was stopped on, 1 to 4
  std::optional<Verdict> verdict;  // none when the lesson stopped before the verdict
  friend bool operator==(const ChoiceAttempt&, const ChoiceAttempt&) = default;
};

struct TypedAttempt {
  std::string typed;  // as the line input returned it
  std::optional<Verdict> verdict;
  friend bool operator==(const TypedAttempt&, const TypedAttempt&) = default;
};

struct ItemRecord {
  int slot = 0;
  std::string singular;
  std::string sentence;
  std::vector<ChoiceAttempt> spelling;
  std::vector<ChoiceAttempt> pronunciation;
  std::vector<TypedAttempt> typed;
  std::optional<ItemQuestion> cutShortIn;  // the question the lesson stopped in; none when the item was finished
  friend bool operator==(const ItemRecord&, const ItemRecord&) = default;
};

struct ScoreFileHeader {
  std::string fileName;  // as the lesson named the file
  std::string date;      // "MM-DD-YYYY"
  std::string time;      // "HH:MM:SS"
  std::string namesSummary;
  std::string scoresSummary;
  // Every save adds one group of the same student to both summaries; empty when no one had signed in.
  std::string loginName;
  std::string classSection;
  std::vector<long long> scores;  // the score at each save, the first save first
  friend bool operator==(const ScoreFileHeader&, const ScoreFileHeader&) = default;
};

struct ScoreFileRecords {
  ScoreFileHeader header;
  std::vector<ItemRecord> items;  // every item whose line is not empty, in the order of the lines
  friend bool operator==(const ScoreFileRecords&, const ScoreFileRecords&) = default;
};

// A value read from a file, or why the file does not hold one, in words a teacher can act on.
template <typename Value>
struct ReadResult {
  std::optional<Value> value;
  std::string problem;
};

template <typename Value>
ReadResult<Value> readProblem(std::string problem) {
  return {std::nullopt, std::move(problem)};
}

}  // namespace manyfold
