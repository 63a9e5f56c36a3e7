// The report's figures, each computed once from the folded folder: the students chosen and ordered, why each
// needs help, the items from their latest lessons, the plural classes, the sections and the summary.
#include "report/class_report.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <tuple>
#include <utility>

namespace manyfold {

namespace {

// A lesson stopped with fewer items reached than this share of the lesson needs help.
constexpr int kFewItemsDivisor = 4;

bool sameLetters(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters from `b` as `a` has.
  // The casts matter since toupper is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

bool chosen(const StudentRow& row, const ReportOptions& options) {
  // An empty option lets every row through; when both are given, a row has to match both.
  if (!options.student.empty() && !sameLetters(row.loginName, options.student)) return false;
  if (options.section.empty()) return true;
  if (sameLetters(row.classSection, options.section)) return true;
  // A section option of one character also matches the last character of a longer section, so "b"
  // chooses "12B". Longer options must match the whole section.
  return options.section.size() == 1 && !row.classSection.empty() &&
         sameLetters(row.classSection.substr(row.classSection.size() - 1), options.section);
}

const char* questionWord(int index) {
  static constexpr const char* kWords[] = {"spelling", "sound", "sentence"};
  // The words stand in the same order as the first tries in helpReasons; the index must be 0 to 2.
  return kWords[index];
}

std::vector<std::string> helpReasons(const StudentRow& row, int belowPercent, int lessonItems) {
  std::vector<std::string> reasons;
  const FirstTries* types[] = {&row.spelling, &row.pronunciation, &row.sentence};
  for (int index = 0; index < 3; ++index) {
    const FirstTries& tries = *types[index];
    // The exact share is compared, not the rounded one. With a limit of 70, 7 of 10 gives 700 <
    // 700 and no reason. With a limit of 67, 2 of 3 gives 200 < 201 and a reason, although the
    // text then shows 67%.
    if (tries.judged > 0 &&
        static_cast<long long>(tries.right) * 100 < static_cast<long long>(belowPercent) * tries.judged) {
      reasons.push_back(std::string(questionWord(index)) + " " + shareText(tries) + " right at the first try");
    }
  }
  // For a lesson of 20 items, 4 reached gives 16 < 20 and a reason, while 5 gives 20 and none.
  if (row.itemsFinished < lessonItems && row.itemsReached * kFewItemsDivisor < lessonItems) {
    reasons.push_back("stopped at item " + std::to_string(row.itemsReached) + " of " + std::to_string(lessonItems));
  }
  return reasons;
}

// The share right as a fraction's cross product, so that equal shares compare equal; none is highest.
bool lessAccurate(const StudentRow& a, const StudentRow& b) {
  const FirstTries x = a.overall();
  const FirstTries y = b.overall();
  // A row without judged first tries sorts after those that have some. Two such rows are not less
  // than each other, so they count as equal and the caller's tie rule decides.
  if (x.judged == 0 || y.judged == 0) return x.judged != 0 && y.judged == 0;
  return static_cast<long long>(x.right) * y.judged < static_cast<long long>(y.right) * x.judged;
}

bool before(const Student& first, const Student& second, StudentOrder order) {
  const StudentRow& a = first.latest;
  const StudentRow& b = second.latest;
  const auto byClass = std::tie(a.classSection, a.loginName) < std::tie(b.classSection, b.loginName);
  switch (order) {
    case StudentOrder::Class: return byClass;
    case StudentOrder::Name: return std::tie(a.loginName, a.classSection) < std::tie(b.loginName, b.classSection);
    case StudentOrder::Accuracy:
      // Both directions are asked because neither being less is the only sign of equal accuracy;
      // those students fall back to class order.
      if (lessAccurate(a, b) || lessAccurate(b, a)) return lessAccurate(a, b);
      return byClass;
    case StudentOrder::Score:
      // An empty optional compares less than any number, so lessons without a score come before
      // even the lowest score.
      if (a.lastScore != b.lastScore) return a.lastScore < b.lastScore;
      return byClass;
    case StudentOrder::Reached:
      if (a.itemsReached != b.itemsReached) return a.itemsReached < b.itemsReached;
      return byClass;
  }
  return byClass;
}

std::vector<SectionSummary> sectionSummaries(const std::vector<Student>& students) {
  std::vector<SectionSummary> sections;
  for (const Student& student : students) {
    const StudentRow& row = student.latest;
    // The students may come in any order, so a section's entry is searched for each time and the
    // sections are sorted at the end.
    auto at = std::find_if(sections.begin(), sections.end(),
                           [&](const SectionSummary& section) { return section.section == row.classSection; });
    if (at == sections.end())
      at = sections.insert(sections.end(), SectionSummary{row.classSection, 0, 0, 0, {}, {}, {}});
    ++at->students;
    if (!student.helpReasons.empty()) ++at->needHelp;
    // A lesson without a score adds nothing to the total, yet its student is still counted in the
    // section.
    at->scoreTotal += row.lastScore.value_or(0);
    at->spelling += row.spelling;
    at->pronunciation += row.pronunciation;
    at->sentence += row.sentence;
  }
  std::sort(sections.begin(), sections.end(),
            [](const SectionSummary& a, const SectionSummary& b) { return a.section < b.section; });
  return sections;
}

ClassSummary classSummary(const ClassFolder& folder, const std::vector<Student>& students,
                          const std::vector<ItemRow>& hardestFirst, bool everyone) {
  ClassSummary summary;
  summary.students = static_cast<int>(students.size());
  // These counts belong to the whole folder and cannot be split by student, so they stay at their
  // defaults when only some students were chosen.
  if (everyone) {
    summary.filesRead = folder.filesRead;
    summary.copies = folder.copies;
    summary.beforeSignIn = static_cast<int>(folder.beforeSignIn.size());
  }
  for (const Student& student : students) {
    summary.earlierLessons += static_cast<int>(student.earlier.size());
    summary.itemsFinished += student.latest.itemsFinished;
    summary.spelling += student.latest.spelling;
    summary.pronunciation += student.latest.pronunciation;
    summary.sentence += student.latest.sentence;
  }
  // This has to follow the loop that adds up the earlier lessons. For chosen students it counts
  // one latest lesson each plus the earlier ones, so copies are not in it.
  if (!everyone) summary.filesRead = summary.students + summary.earlierLessons;
  for (const ItemRow& item : hardestFirst) {
    // The items come hardest first, so the first one with nothing missed ends the list, which may
    // then be shorter than the limit.
    if (summary.hardest.size() == kHardestInSummary || item.missed() == 0) break;
    summary.hardest.push_back(item);
  }
  return summary;
}

std::string classWord(ItemQuestion question, int code) {
  // A choice outside the four classes becomes "?" here instead of making `at` throw.
  if (code < 1 || code > 4) return "?";
  const auto& words = question == ItemQuestion::Spelling ? kSpellingClassWords : kSoundClassWords;
  return std::string(words.at(static_cast<std::size_t>(code - 1)));
}

void addMissedChoice(std::vector<MissedQuestion>& missed, const ItemRecord& item, ItemQuestion question,
                     const std::vector<ChoiceAttempt>& attempts, int rightCode) {
  // A question is missed only when its first attempt was judged wrong. A wrong attempt after any
  // other first one is not listed, but once the question is missed, all its wrong answers are, in
  // the order given.
  if (attempts.empty() || attempts.front().verdict != Verdict::Wrong) return;
  MissedQuestion entry{item.slot, item.singular, question, {}, classWord(question, rightCode)};
  for (const ChoiceAttempt& attempt : attempts) {
    if (attempt.verdict == Verdict::Wrong) entry.answered.push_back(classWord(question, attempt.choice));
  }
  missed.push_back(std::move(entry));
}

}  // namespace

std::optional<StudentOrder> studentOrderNamed(std::string_view name) {
  constexpr std::pair<std::string_view, StudentOrder> kNames[] = {{"class", StudentOrder::Class},
                                                                  {"name", StudentOrder::Name},
                                                                  {"accuracy", StudentOrder::Accuracy},
                                                                  {"score", StudentOrder::Score},
                                                                  {"reached", StudentOrder::Reached}};
  for (const auto& [word, order] : kNames) {
    // The match is exact, capitals included; any other word gives no order, and the caller has to
    // deal with that.
    if (name == word) return order;
  }
  return std::nullopt;
}

int lessonItemCount(const ItemBank& bank) {
  int count = 0;
  // Slots are numbered from 1, so `count` is also the last slot accepted. The limit is tested
  // first so that no slot past the bank is asked for, and the first empty noun or end marker ends
  // the lesson.
  while (count < kBankSlots && !bank.slot(count + 1).singular.empty() && bank.slot(count + 1).singular != kEndMarker) {
    ++count;
  }
  return count;
}

ClassReport classReport(ClassFolder folder, std::string folderName, const ReportOptions& options) {
  ClassReport report;
  report.folderName = std::move(folderName);
  report.options = options;
  loadItemBank(report.bank);
  report.lessonItems = lessonItemCount(report.bank);
  // The counter keeps a reference to this bank, so the bank must be loaded before and stay in
  // place until rows() has run.
  ItemCounter items(report.bank);
  for (auto& entry : folder.students) {
    StudentLessons& lessons = entry.second;
    if (!chosen(lessons.latest.row, options)) continue;
    // The earlier lessons and the answers are moved out of the folder, but the row is copied
    // because helpReasons still reads it afterwards in the same list.
    Student student{lessons.latest.row, std::move(lessons.earlier), std::move(lessons.latest.answers),
                    helpReasons(lessons.latest.row, options.belowPercent, report.lessonItems)};
    // Only the latest lesson's answers go into the item figures, so a student who repeated the
    // lesson counts once per item.
    items.count(unpackedAnswers(student.answers, report.bank));
    report.students.push_back(std::move(student));
  }
  // Sorting comes before anything that keeps the students' order or points at them. From here on
  // the list must not be reordered or grow.
  std::stable_sort(report.students.begin(), report.students.end(),
                   [&](const Student& a, const Student& b) { return before(a, b, options.order); });
  report.items = items.rows();
  // The groups are built from the finished item rows, so they cover the same chosen students.
  report.rules = ruleGroups(report.items);
  report.sections = sectionSummaries(report.students);
  // The folder's counters are still intact here, as only the contents of its students were moved
  // away.
  report.summary =
      classSummary(folder, report.students, report.items, options.section.empty() && options.student.empty());
  std::vector<const StudentRow*> rows;
  for (const Student& student : report.students) rows.push_back(&student.latest);
  report.spread = accuracySpread(rows);
  report.skipped = std::move(folder.skipped);
  return report;
}

std::string reportDateToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[16] = "";
  // If the local time cannot be had, the text stays empty. Otherwise the ten characters and the
  // end mark fit in the buffer.
  if (::localtime_r(&now, &local)) std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

ReadResult<ClassReport> readClassReport(const std::filesystem::path& folder, std::string folderName,
                                        const ReportOptions& options, std::string madeOn) {
  // This bank serves the reading alone; classReport loads another into the report, which therefore
  // does not depend on this one.
  ItemBank bank;
  loadItemBank(bank);
  ReadResult<ClassFolder> read = readClassFolder(folder, bank);
  if (!read.value) return readProblem<ClassReport>(read.problem);
  ClassReport report = classReport(std::move(*read.value), std::move(folderName), options);
  report.madeOn = std::move(madeOn);
  return {std::move(report), ""};
}

std::vector<const Student*> studentsNeedingHelp(const ClassReport& report) {
  std::vector<const Student*> needing;
  for (const Student& student : report.students) {
    // The pointers lead into the report's own list, so they hold only while the report lives and
    // its students are not changed. The report's order is kept.
    if (!student.helpReasons.empty()) needing.push_back(&student);
  }
  return needing;
}

std::vector<MissedQuestion> missedQuestions(const Student& student, const ItemBank& bank) {
  std::vector<MissedQuestion> missed;
  for (const ItemRecord& item : unpackedAnswers(student.answers, bank)) {
    // The right answers come from the bank, so it must be the one the answers are unpacked with.
    // Each item adds its misses in the order spelling, pronunciation, sentence.
    const NounItem& noun = bank.slot(item.slot);
    addMissedChoice(missed, item, ItemQuestion::Spelling, item.spelling, noun.spellingCode);
    addMissedChoice(missed, item, ItemQuestion::Pronunciation, item.pronunciation, noun.soundCode);
    // The same rule as for the choices: a wrong first attempt lists the question, with every wrong
    // text that was typed.
    if (!item.typed.empty() && item.typed.front().verdict == Verdict::Wrong) {
      MissedQuestion entry{item.slot, item.singular, ItemQuestion::Sentence, {}, noun.answer};
      for (const TypedAttempt& attempt : item.typed) {
        if (attempt.verdict == Verdict::Wrong) entry.answered.push_back(attempt.typed);
      }
      missed.push_back(std::move(entry));
    }
  }
  return missed;
}

}  // namespace manyfold
