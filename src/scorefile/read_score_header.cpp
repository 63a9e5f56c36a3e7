// The header line read back. The first three fields stand at fixed columns; the summaries are found from
// their end: the scores summary starts at a zone with 40 spaces and a group, and its groups tell the login
// name that the names summary must repeat.
#include "scorefile/read_score_header.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>

#include "scorefile/score_grammar.h"
#include "scorefile/text_pieces.h"
#include "screen/line_input.h"

namespace manyfold {

namespace {
constexpr std::size_t kDateColumn = 14;
constexpr std::size_t kTimeColumn = 28;
constexpr std::size_t kNamesColumn = 42;
constexpr std::size_t kScoresLead = 40;  // the spaces that start the scores summary
constexpr std::size_t kShortestHeader = kNamesColumn + kZoneWidth + kScoresLead;
constexpr std::size_t kMostScoreDigits = 18;

bool isDigits(std::string_view text) { return text.find_first_not_of("0123456789") == std::string_view::npos; }

bool isNumberFrom(std::string_view twoDigits, int lowest, int highest) {
  if (twoDigits.size() != 2 || !isDigits(twoDigits)) return false;
  const int number = (twoDigits[0] - '0') * 10 + (twoDigits[1] - '0');
  return number >= lowest && number <= highest;
}

// "MM-DD-YYYY"
bool isDateText(std::string_view text) {
  return text.size() == 10 && text[2] == '-' && text[5] == '-' && isNumberFrom(text.substr(0, 2), 1, 12) &&
         isNumberFrom(text.substr(3, 2), 1, 31) && isDigits(text.substr(6, 4));
}

// "HH:MM:SS"
bool isTimeText(std::string_view text) {
  return text.size() == 8 && text[2] == ':' && text[5] == ':' && isNumberFrom(text.substr(0, 2), 0, 23) &&
         isNumberFrom(text.substr(3, 2), 0, 59) && isNumberFrom(text.substr(6, 2), 0, 59);
}

// A field of fewer than 14 characters and the spaces after it up to the next zone.
bool isZoneField(std::string_view zone, std::size_t fieldLength) {
  return zone.size() == kZoneWidth && fieldLength < kZoneWidth && allSpaces(zone.substr(fieldLength));
}

// The scores of groups that all name `login`, or nothing when the text is not such groups.
std::optional<std::vector<long long>> readScoreGroups(std::string_view groups, std::string_view login) {
  std::vector<long long> scores;
  while (!groups.empty()) {
    if (!consume(groups, kScoresGroupStart) || !consume(groups, login) || !consume(groups, kScoreMark))
      return std::nullopt;
    const bool negative = consume(groups, "-");
    if (!negative && !consume(groups, " ")) return std::nullopt;
    const std::size_t digits = std::min(groups.find_first_not_of("0123456789"), groups.size());
    long long score = 0;
    if (digits == 0 || digits > kMostScoreDigits) return std::nullopt;
    std::from_chars(groups.data(), groups.data() + digits, score);
    scores.push_back(negative ? -score : score);
    groups.remove_prefix(digits);
  }
  return scores;
}

// The class section, when the names zone (the names summary and the spaces after it, up to the scores) is
// `saves` times the login name and one section.
std::optional<std::string_view> sectionFromNames(std::string_view namesZone, std::string_view login,
                                                 std::size_t saves) {
  // The summary is followed by 1 to 14 spaces, so it is at least this long.
  const std::size_t shortest = namesZone.size() > kZoneWidth ? namesZone.size() - kZoneWidth : 0;
  const std::size_t perSave = std::max((shortest + saves - 1) / saves, login.size());
  for (std::size_t groupLength = perSave; saves * groupLength < namesZone.size(); ++groupLength) {
    const std::size_t namesLength = saves * groupLength;
    if (!allSpaces(namesZone.substr(namesLength))) continue;
    const std::string_view group = namesZone.substr(0, groupLength);
    if (!group.starts_with(login)) return std::nullopt;
    bool repeated = true;
    for (std::size_t save = 1; save < saves && repeated; ++save) {
      repeated = namesZone.substr(save * groupLength, groupLength) == group;
    }
    if (repeated) return group.substr(login.size());
  }
  return std::nullopt;
}

// Both summaries from the text after the time's zone, into the header.
bool readSummaries(std::string_view summaries, ScoreFileHeader& header) {
  if (summaries.size() == kZoneWidth + kScoresLead && allSpaces(summaries)) {
    header.scoresSummary = std::string(kScoresLead, ' ');  // saved before anyone signed in
    return true;
  }
  // The first group that follows 40 spaces at the start of a zone begins the groups.
  std::size_t groupsAt = summaries.find(kScoresGroupStart);
  while (groupsAt != std::string_view::npos &&
         (groupsAt < kZoneWidth + kScoresLead || (kNamesColumn + groupsAt - kScoresLead) % kZoneWidth != 0 ||
          !allSpaces(summaries.substr(groupsAt - kScoresLead, kScoresLead)))) {
    groupsAt = summaries.find(kScoresGroupStart, groupsAt + 1);
  }
  if (groupsAt == std::string_view::npos) return false;
  const std::size_t scoresAt = groupsAt - kScoresLead;
  const std::string_view groups = summaries.substr(groupsAt);
  // The login name ends at a ": " within the first group; the shortest that reads every group wins.
  for (std::size_t mark = groups.find(kScoreMark, kScoresGroupStart.size());
       mark != std::string_view::npos && mark <= kScoresGroupStart.size() + kMaxLineKeys;
       mark = groups.find(kScoreMark, mark + 1)) {
    const std::string_view login = groups.substr(kScoresGroupStart.size(), mark - kScoresGroupStart.size());
    const std::optional<std::vector<long long>> scores = readScoreGroups(groups, login);
    if (!scores) continue;
    const std::optional<std::string_view> section =
        sectionFromNames(summaries.substr(0, scoresAt), login, scores->size());
    if (!section) continue;
    header.loginName = login;
    header.classSection = *section;
    header.scores = *scores;
    header.namesSummary = summaries.substr(0, scores->size() * (login.size() + section->size()));
    header.scoresSummary = summaries.substr(scoresAt);
    return true;
  }
  return false;
}
}  // namespace

ReadResult<ScoreFileHeader> parseHeaderLine(std::string_view line) {
  if (line.size() < kShortestHeader) return readProblem<ScoreFileHeader>("the header line is too short");
  const std::string_view nameZone = line.substr(0, kZoneWidth);
  const std::string_view fileName = nameZone.substr(0, nameZone.find_last_not_of(' ') + 1);
  const std::string_view date = line.substr(kDateColumn, 10);
  if (!isZoneField(nameZone, fileName.size()) || !isDateText(date) ||
      !isZoneField(line.substr(kDateColumn, kZoneWidth), date.size())) {
    return readProblem<ScoreFileHeader>("the header has no date (MM-DD-YYYY) at column 14");
  }
  const std::string_view time = line.substr(kTimeColumn, 8);
  if (!isTimeText(time) || !isZoneField(line.substr(kTimeColumn, kZoneWidth), time.size())) {
    return readProblem<ScoreFileHeader>("the header has no time (HH:MM:SS) at column 28");
  }
  ScoreFileHeader header{std::string(fileName), std::string(date), std::string(time), "", "", "", "", {}};
  if (!readSummaries(line.substr(kNamesColumn), header)) {
    return readProblem<ScoreFileHeader>("the names and scores in the header cannot be read");
  }
  return {std::move(header), ""};
}

}  // namespace manyfold
