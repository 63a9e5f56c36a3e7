// Notes are read with nlohmann::json, each field checked for its type and bounds; the board keeps at most
// a school's worth of lessons and forgets one that was silent for two hours.
#include "class/progress_board.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace manyfold {

namespace {

// Checks the progress notes that arrive as JSON and keeps the last one of each lesson, by its id,
// behind a mutex. readProgressNote touches no shared state; its result goes to
// ProgressBoard::note, and underWay copies the board into a sorted list. The caller passes the
// time in, and it must come from the same steady clock for both. Silent lessons are erased only
// when a note arrives, so underWay also leaves them out by itself.
constexpr std::size_t kLessonIdShortest = 16;
constexpr std::size_t kLessonIdLongest = 64;
constexpr std::size_t kTextLongest = 40;
constexpr int kLastItem = 1000;
constexpr std::size_t kMostLessons = 2000;
constexpr auto kSilentTooLong = std::chrono::hours(2);

bool isLessonId(const std::string& id) {
  if (id.size() < kLessonIdShortest || id.size() > kLessonIdLongest) return false;
  return std::all_of(id.begin(), id.end(), [](char letter) {
    return (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z') || (letter >= '0' && letter <= '9') ||
           letter == '_' || letter == '-';
  });
}

ReadNote problem(std::string reason) { return {std::nullopt, std::move(reason)}; }

}  // namespace

ReadNote readProgressNote(std::string_view body) {
  if (body.size() > kProgressNoteByteLimit) return problem("a progress note is at most 4 KiB");
  // With exceptions turned off by the last argument, broken JSON gives a discarded value, which
  // the next line tests.
  const nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return problem("a progress note is a JSON object");
  ProgressNote note;
  const auto lesson = json.find("lesson");
  // The order matters: the end test guards the dereference, and the type test guards get, which
  // throws on another type.
  if (lesson == json.end() || !lesson->is_string() || !isLessonId(lesson->get<std::string>())) {
    return problem("\"lesson\" must be 16 to 64 letters, digits, \"_\" or \"-\"");
  }
  note.lesson = lesson->get<std::string>();
  if (const auto ended = json.find("ended"); ended != json.end()) {
    if (!ended->is_boolean()) return problem("\"ended\" must be true or false");
    note.ended = ended->get<bool>();
    // The end of a lesson needs only its id, so the other fields are neither asked for nor
    // checked.
    if (note.ended) return {note, {}};
  }
  const auto login = json.find("login");
  const auto section = json.find("section");
  const auto item = json.find("item");
  const auto score = json.find("score");
  if (login == json.end() || !login->is_string() || login->get<std::string>().size() > kTextLongest ||
      section == json.end() || !section->is_string() || section->get<std::string>().size() > kTextLongest) {
    return problem("\"login\" and \"section\" must be texts of at most 40 characters");
  }
  // Read as long long before the comparison, so that 5000000000 is seen as too large and not first
  // cut down to an int. A number written as 3.0 is not an integer here and is refused.
  if (item == json.end() || !item->is_number_integer() || item->get<long long>() < 0 ||
      item->get<long long>() > kLastItem) {
    return problem("\"item\" must be a whole number from 0 to 1000");
  }
  // The score has no range, so it may be negative.
  if (score == json.end() || !score->is_number_integer()) return problem("\"score\" must be a whole number");
  note.login = login->get<std::string>();
  note.section = section->get<std::string>();
  note.item = item->get<int>();
  note.score = score->get<long long>();
  return {note, {}};
}

void ProgressBoard::note(const ProgressNote& note, Clock::time_point now) {
  const std::scoped_lock lock(guard_);
  // Done first, so that silent lessons do not count towards the limit below.
  forgetStale(now);
  ++changes_;
  if (note.ended) {
    lessons_.erase(note.lesson);
    return;
  }
  // Only a new id can make the board grow; a known one replaces its own entry. With 2000 lessons
  // on the board, a new one pushes out the lesson that has been silent longest.
  if (lessons_.size() >= kMostLessons && !lessons_.contains(note.lesson)) {
    const auto oldest = std::min_element(lessons_.begin(), lessons_.end(), [](const auto& one, const auto& other) {
      return one.second.noted < other.second.noted;
    });
    lessons_.erase(oldest);
  }
  lessons_[note.lesson] = {note, now};
}

std::vector<LessonUnderWay> ProgressBoard::underWay(Clock::time_point now) const {
  const std::scoped_lock lock(guard_);
  std::vector<LessonUnderWay> lessons;
  for (const auto& [id, entry] : lessons_) {
    // A lesson silent for exactly two hours still counts, here as in forgetStale.
    if (now - entry.noted > kSilentTooLong) continue;
    lessons.push_back({entry.last.login, entry.last.section, entry.last.item, entry.last.score, now - entry.noted});
  }
  // The map is ordered by lesson id, which says nothing to a reader, so the list is sorted for
  // display.
  std::sort(lessons.begin(), lessons.end(), [](const LessonUnderWay& one, const LessonUnderWay& other) {
    return std::tie(one.login, one.section) < std::tie(other.login, other.section);
  });
  return lessons;
}

unsigned long long ProgressBoard::changes() const {
  const std::scoped_lock lock(guard_);
  return changes_;
}

void ProgressBoard::forgetStale(Clock::time_point now) {
  std::erase_if(lessons_, [&](const auto& entry) { return now - entry.second.noted > kSilentTooLong; });
}

}  // namespace manyfold
