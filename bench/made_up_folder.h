#pragma once
// A class folder as large as a benchmark asks for: `count` score files of as many students, made-up lessons
// (6 to 80 items, their own mistakes and stops) of login names of 8 letters, each file named by its number.
// The same files every time for the same count.
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "harness/made_up_class.h"

namespace manyfold::bench {

// A lesson's file as another student's: every login name of its header line replaced by `login`, of the
// same length, so that every field keeps its column.
inline std::string asStudent(std::string bytes, const std::string& from, const std::string& login) {
  const std::size_t headerEnd = bytes.find('\n');
  for (std::size_t at = bytes.find(from); at < headerEnd; at = bytes.find(from, at + from.size())) {
    bytes.replace(at, from.size(), login);
  }
  return bytes;
}

// The made-up lessons the folder's files are copies of, each with the login name its header holds.
inline std::vector<std::pair<std::string, std::string>> madeUpLessons() {
  std::vector<script::LessonPlan> plans = script::madeUpClass(64, 2026);
  std::vector<std::pair<std::string, std::string>> lessons;
  for (script::LessonPlan& plan : plans) plan.loginName = (plan.loginName + "XXXXXXXX").substr(0, 8);
  for (const auto& [name, bytes] : script::scoreFilesOf(plans)) {
    const std::size_t loginAt = bytes.find("OVERALL SCORES FOR ") + 19;
    lessons.emplace_back(bytes.substr(loginAt, 8), bytes);
  }
  return lessons;
}

// The login name of the `number`th student: S and seven letters.
inline std::string studentLogin(int number) {
  constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string login = "S";
  for (int rest = number, place = 0; place < 7; ++place, rest /= 26)
    login += kLetters[static_cast<std::size_t>(rest % 26)];
  return login;
}

// The `number`th student's file: its name and bytes.
inline std::pair<std::string, std::string> studentFile(const std::vector<std::pair<std::string, std::string>>& lessons,
                                                       int number) {
  const auto& [from, bytes] = lessons[static_cast<std::size_t>(number) % lessons.size()];
  return {std::to_string(number) + ".KVX", asStudent(bytes, from, studentLogin(number))};
}

inline void writeClass(const std::filesystem::path& folder, int count) {
  const auto lessons = madeUpLessons();
  for (int number = 0; number < count; ++number) {
    const auto [name, bytes] = studentFile(lessons, number);
    std::ofstream(folder / name, std::ios::binary) << bytes;
  }
}

}  // namespace manyfold::bench
