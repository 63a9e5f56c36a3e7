#pragma once
// The score file's fixed words and measures, in one place for the lesson that writes them and the readers
// that read them back: the log's verdict words, the width of the header's zones, the file name's extension
// and the start of each group of the scores summary.
#include <cstddef>
#include <string_view>

namespace manyfold {

// A category question's try in the log: the stopped position, then one of these.
inline constexpr std::string_view kRightChoiceMark = "RIGHT//";
inline constexpr std::string_view kWrongChoiceMark = "WRONG//";
// A sentence try in the log: the typed line and a space, then "RIGHT" or "WRONG".
inline constexpr char kTypedEnd = ' ';
inline constexpr std::string_view kRightTypedVerdict = " RIGHT";
inline constexpr std::string_view kWrongTypedVerdict = " WRONG";
inline constexpr std::string_view kRightTypedMark = kRightTypedVerdict.substr(1);
inline constexpr std::string_view kWrongTypedMark = kWrongTypedVerdict.substr(1);

// The header's fields start at multiples of this column.
inline constexpr std::size_t kZoneWidth = 14;

// Every score file's name ends in this.
inline constexpr std::string_view kScoreFileExtension = ".KVX";

// Each save adds this, the login name, ": " and the score to the scores summary.
inline constexpr std::string_view kScoresGroupStart = "OVERALL SCORES FOR ";
inline constexpr std::string_view kScoreMark = ": ";

}  // namespace manyfold
