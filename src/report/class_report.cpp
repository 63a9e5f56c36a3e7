// The report's figures, each computed once from the folded folder: the students chosen and ordered, why each
// needs help or is behind, the items from their latest lessons, the plural classes, the sections, the summary
// and tomorrow's lesson.
#include "report/class_report.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <map>
#include <tuple>
#include <utility>

#include "report/report_text.h"

namespace manyfold {

namespace {

// Compares byte by byte without regard to case. The sizes are compared first because std::equal
// walks b for the length of a and would run past a shorter b. The casts matter too: toupper is
// undefined for a negative char.
bool sameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// Both filters must pass, and an empty one passes everyone. The section filter is tried against
// the whole section code, then the section's shown name, then the code's last character.
// ClassModel reaches this same test through isChosen, so both ways of making a report choose
// alike.
bool chosen(const StudentKey& key, const ReportOptions& options) {
  if (!options.student.empty() && !sameLetters(key.loginName, options.student)) return false;
  if (options.section.empty()) return true;
  const std::string_view section = key.classSection;
  if (sameLetters(section, options.section)) return true;
  const std::string_view name = sectionName(options.sectionNames, section);
  if (!name.empty() && sameLetters(name, options.section)) return true;
  // A filter of one character picks by the code's last character: "b" picks a section "7B", and
  // would pick "8B" as well. A longer filter has to match the whole code or the name.
  return options.section.size() == 1 && !section.empty() &&
         sameLetters(section.substr(section.size() - 1), options.section);
}

std::string itemName(const ItemBank& bank, int slot) { return std::to_string(slot) + " " + bank.slot(slot).singular; }

// A run of one item names its noun and gives the exact count of wrong tries. A longer run gives
// the least number at each item, the first and last slots, and the total in brackets.
std::string struggleReason(const Struggle& struggle, const ItemBank& bank) {
  if (struggle.firstSlot == struggle.lastSlot) {
    return "struggling: " + counted(struggle.wrongTries, "wrong try", "wrong tries") + " at item " +
           itemName(bank, struggle.firstSlot);
  }
  return "struggling: " + std::to_string(kStruggleWrongTriesEach) + " wrong tries or more at each of items " +
         std::to_string(struggle.firstSlot) + " to " + std::to_string(struggle.lastSlot) + " (" +
         std::to_string(struggle.wrongTries) + " in all)";
}

std::string guessReason(const Guess& guess, const ItemBank& bank) {
  std::string reason = "guessing: " + counted(guess.wrongTries, "wrong try", "wrong tries") + " at item " +
                       itemName(bank, guess.slot) + ", a wrong " + questionName(guess.question) +
                       " answer given again " + counted(guess.repeats, "time", "times");
  // The count of items includes the one already named, so one is taken off: with 3 items the text
  // speaks of 2 more.
  if (guess.items > 1) reason += " (and so at " + counted(guess.items - 1, "more item", "more items") + ")";
  return reason;
}

// The reasons come in a fixed order: the three question types, then struggling, then guessing. An
// empty list is what marks a student as not needing help; sectionSummaries and studentsNeedingHelp
// both test for that.
std::vector<std::string> helpReasons(const StudentRow& row, const LessonReading& reading, int belowPercent,
                                     const ItemBank& bank) {
  std::vector<std::string> reasons;
  const std::pair<ItemQuestion, const FirstTries*> types[] = {{ItemQuestion::Spelling, &row.spelling},
                                                              {ItemQuestion::Pronunciation, &row.pronunciation},
                                                              {ItemQuestion::Sentence, &row.sentence}};
  for (const auto& [question, tries] : types) {
    if (belowShare(tries->right, tries->judged, belowPercent)) {
      reasons.push_back(questionName(question) + " " + shareText(*tries) + " right at the first try");
    }
  }
  if (reading.struggle) reasons.push_back(struggleReason(*reading.struggle, bank));
  if (reading.guess) reasons.push_back(guessReason(*reading.guess, bank));
  return reasons;
}

// The lessons whose file another account saved than the one that saved most of the student's lessons (on a
// tie, the first lesson's).
std::vector<std::string> fileNotes(const std::vector<FoldedLesson>& lessons) {
  // Lessons with no known owner are left out of the count and get no note.
  std::map<std::string, int> owners;
  for (const FoldedLesson& lesson : lessons) {
    if (!lesson.owner.empty()) ++owners[lesson.owner];
  }
  // With fewer than two accounts nothing can differ. The return also guarantees that the loop
  // below finds a non-empty owner, without which owners.at would throw.
  if (owners.size() < 2) return {};
  std::string usual;
  for (const FoldedLesson& lesson : lessons) {
    // Stays with the first known owner, since later lessons find the name already set.
    if (usual.empty()) usual = lesson.owner;
  }
  int usualCount = owners.at(usual);
  for (const auto& [owner, count] : owners) {
    // Strictly greater, so a tie leaves the first lesson's account in place: with 2 lessons each,
    // the first one's stays. If that account has 1 lesson and two others have 2 each, the one
    // earlier in the map's order wins.
    if (count > usualCount) {
      usual = owner;
      usualCount = count;
    }
  }
  std::vector<std::string> notes;
  for (const FoldedLesson& lesson : lessons) {
    const StudentRow& row = lesson.row;
    if (lesson.owner.empty() || lesson.owner == usual) continue;
    // The latest lesson is told by its address, which works because the loop goes by reference. It
    // relies on the latest lesson standing last, as studentOf does.
    notes.push_back(row.fileName + " (" + (&lesson == &lessons.back() ? "the latest lesson" : "the lesson") + " of " +
                    row.date + ") was saved by the account " + lesson.owner + "; the student's other lessons by " +
                    usual);
  }
  return notes;
}

// The share right as a fraction's cross product, so that equal shares compare equal; none is highest.
bool lessAccurate(const StudentRow& a, const StudentRow& b) {
  const FirstTries x = a.overall();
  const FirstTries y = b.overall();
  // A student with nothing judged comes after everyone who has a share, and two such students are
  // equal. Without this line their cross products would be 0 on both sides and they would equal
  // everybody, which is no valid order for sorting.
  if (x.judged == 0 || y.judged == 0) return x.judged != 0 && y.judged == 0;
  // For 1 of 2 against 2 of 4 the products are 4 and 4, so neither is less, with no rounding to
  // upset it. The products are taken as long long so that they cannot overflow an int.
  return static_cast<long long>(x.right) * y.judged < static_cast<long long>(y.right) * x.judged;
}

// A total order, so that the students can be sorted in place: the order asked for, then the class, the
// name and the machine.
bool before(const Student& first, const Student& second, StudentOrder order) {
  const StudentRow& a = first.latest;
  const StudentRow& b = second.latest;
  // The machine is the last key because students who share a login have the same section and name,
  // and nothing else here would tell them apart.
  const auto byClass =
      std::tie(a.classSection, a.loginName, first.machine) < std::tie(b.classSection, b.loginName, second.machine);
  switch (order) {
    case StudentOrder::Class: return byClass;
    case StudentOrder::Name:
      return std::tie(a.loginName, a.classSection, first.machine) <
             std::tie(b.loginName, b.classSection, second.machine);
    case StudentOrder::Accuracy:
      // Asked both ways round: if neither is less accurate the shares are equal, and the class
      // order decides.
      if (lessAccurate(a, b) || lessAccurate(b, a)) return lessAccurate(a, b);
      return byClass;
    case StudentOrder::Score:
      // An absent score compares as less than any score, so students without one come first, ahead
      // of a score of 0.
      if (a.lastScore != b.lastScore) return a.lastScore < b.lastScore;
      return byClass;
    case StudentOrder::Reached:
      if (a.itemsReached != b.itemsReached) return a.itemsReached < b.itemsReached;
      return byClass;
  }
  return byClass;
}

// Each lesson (a class section on a day) with the items its students reached; those far below its median
// are behind.
void markBehind(std::deque<Student>& students, int lessonItems) {
  // Works in passes, because a lesson's median is known once all of its students have been
  // gathered. Whatever `behind` a student arrives with is overwritten, so students handed over by
  // ClassModel are judged afresh among those in this report.
  std::map<std::pair<std::string, std::string>, std::vector<int>> lessons;
  for (const Student& student : students) {
    lessons[{student.latest.classSection, student.latest.date}].push_back(student.latest.itemsReached);
  }
  std::map<std::pair<std::string, std::string>, double> medians;
  for (auto& [lesson, reached] : lessons) medians[lesson] = medianOf(reached);
  for (Student& student : students) {
    const StudentRow& row = student.latest;
    const std::pair<std::string, std::string> lesson{row.classSection, row.date};
    // The number passed with the median is the size of the whole lesson, this student included.
    student.behind = behindInLesson(row, medians[lesson], static_cast<int>(lessons[lesson].size()), lessonItems);
  }
}

std::vector<SectionSummary> sectionSummaries(const std::deque<Student>& students) {
  // Keyed by section code, so the summaries come out in the order of the codes whatever order the
  // students are in.
  std::map<std::string, SectionSummary> sections;
  for (const Student& student : students) {
    const StudentRow& row = student.latest;
    SectionSummary& section = sections[row.classSection];
    section.section = row.classSection;
    ++section.students;
    if (!student.helpReasons.empty()) ++section.needHelp;
    // A student with no score adds 0 to the total but is still counted among the section's
    // students.
    section.scoreTotal += row.lastScore.value_or(0);
    section.spelling += row.spelling;
    section.pronunciation += row.pronunciation;
    section.sentence += row.sentence;
  }
  std::vector<SectionSummary> summaries;
  summaries.reserve(sections.size());
  for (auto& entry : sections) summaries.push_back(std::move(entry.second));
  return summaries;
}

ClassSummary classSummary(const FolderCounts& counts, const std::deque<Student>& students,
                          const std::vector<ItemRow>& hardestFirst, bool everyone) {
  ClassSummary summary;
  summary.students = static_cast<int>(students.size());
  // The folder's counts cover every file, whoever was chosen, so they are used when no filter is
  // set. With a filter, copies and files from before sign-in keep the summary's initial values.
  if (everyone) {
    summary.filesRead = counts.filesRead;
    summary.copies = counts.copies;
    summary.beforeSignIn = counts.beforeSignIn;
  }
  for (const Student& student : students) {
    summary.earlierLessons += static_cast<int>(student.earlier.size());
    summary.itemsFinished += student.latest.itemsFinished;
    summary.spelling += student.latest.spelling;
    summary.pronunciation += student.latest.pronunciation;
    summary.sentence += student.latest.sentence;
  }
  // For a chosen few, each lesson stands for one file: 3 students with 4 earlier lessons between
  // them give 7.
  if (!everyone) summary.filesRead = summary.students + summary.earlierLessons;
  for (const ItemRow& item : hardestFirst) {
    // Stopping at the first item nobody missed relies on the rows coming hardest first; in another
    // order, missed items further on would be lost.
    if (summary.hardest.size() == kHardestInSummary || item.missed() == 0) break;
    summary.hardest.push_back(item);
  }
  return summary;
}

// A login is listed as soon as one of the report's students carries a machine. Students with an
// empty machine add nothing, so an ordinary login never enters the map.
std::vector<SharedLogin> sharedLogins(const std::deque<Student>& students) {
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> machines;
  for (const Student& student : students) {
    if (!student.machine.empty())
      machines[{student.latest.classSection, student.latest.loginName}].push_back(student.machine);
  }
  std::vector<SharedLogin> shared;
  for (auto& [login, addresses] : machines) {
    // The students arrive in the report's order, which the options can change; sorting keeps the
    // list of machines the same under every order.
    std::sort(addresses.begin(), addresses.end());
    // The map's key is section then login, while the entry takes the login first, hence the swap.
    shared.push_back({login.second, login.first, std::move(addresses)});
  }
  return shared;
}

std::string classWord(ItemQuestion question, int code) {
  // Codes count from 1 and the words from 0, so code 1 gives the first word and 4 the fourth. Any
  // other code gives "?" instead of an index outside the table.
  if (code < 1 || code > 4) return "?";
  const auto& words = question == ItemQuestion::Spelling ? kSpellingClassWords : kSoundClassWords;
  return std::string(words.at(static_cast<std::size_t>(code - 1)));
}

// The first attempt decides whether the question was missed. Wrong, wrong, right gives one entry
// with two answers in the order given; right at the first try gives none, whatever followed.
void addMissedChoice(std::vector<MissedQuestion>& missed, const ItemRecord& item, ItemQuestion question,
                     const std::vector<ChoiceAttempt>& attempts, int rightCode) {
  if (attempts.empty() || attempts.front().verdict != Verdict::Wrong) return;
  MissedQuestion entry{item.slot, item.singular, question, {}, classWord(question, rightCode)};
  for (const ChoiceAttempt& attempt : attempts) {
    if (attempt.verdict == Verdict::Wrong) entry.answered.push_back(classWord(question, attempt.choice));
  }
  missed.push_back(std::move(entry));
}

// The students to take aside for a plural class: those who missed at least half of their first tries at
// it (and at least two), fewest right first.
Aside asideForRule(const std::deque<Student>& students, const RuleGroup& rule) {
  std::vector<std::pair<const Student*, FirstTries>> missing;
  for (const Student& student : students) {
    const FirstTries tries = student.facts.rules[ruleIndex(rule.question, rule.code)].tries();
    // Doubling the misses tests for half without a division: 2 missed of 4 is enough (4 against
    // 4), 1 of 3 is not (2 against 3).
    if (tries.judged >= kAsideFewestTries && tries.missed() * 2 >= tries.judged) missing.emplace_back(&student, tries);
  }
  // A stable sort, so students with equal shares keep the report's order.
  std::stable_sort(missing.begin(), missing.end(), [](const auto& a, const auto& b) {
    return static_cast<long long>(a.second.right) * b.second.judged <
           static_cast<long long>(b.second.right) * a.second.judged;
  });
  Aside aside;
  for (const auto& entry : missing) {
    if (aside.named.size() < kAsideNamed) {
      aside.named.push_back(shownStudent(*entry.first));
    } else {
      // Students past the naming limit are still counted, so the names and this number together
      // make up everyone who missed enough.
      ++aside.more;
    }
  }
  return aside;
}

// Reads the report's students, items and rules, so it has to run after those are filled and the
// students sorted. The pointers it sorts point into the report, and what it keeps is copied out of
// them.
TomorrowsLesson tomorrowsLessonOf(const ClassReport& report) {
  TomorrowsLesson tomorrow;
  std::vector<const RuleGroup*> weak;
  for (const RuleGroup& rule : report.rules) {
    if (belowShare(rule.tries.right, rule.tries.judged, kRevisitBelowPercent)) weak.push_back(&rule);
  }
  // Weakest class first by cross products, so that the limit below keeps the weakest; equal shares
  // stay in the order of report.rules.
  std::stable_sort(weak.begin(), weak.end(), [](const RuleGroup* a, const RuleGroup* b) {
    return static_cast<long long>(a->tries.right) * b->tries.judged <
           static_cast<long long>(b->tries.right) * a->tries.judged;
  });
  for (const RuleGroup* rule : weak) {
    if (tomorrow.rules.size() == kRulesToRevisit) break;
    tomorrow.rules.push_back({*rule, asideForRule(report.students, *rule)});
  }
  // The words missed by the most students, then by the largest share of them.
  std::vector<const ItemRow*> missed;
  for (const ItemRow& item : report.items) {
    if (item.missedBy > 0) missed.push_back(&item);
  }
  std::stable_sort(missed.begin(), missed.end(), [](const ItemRow* a, const ItemRow* b) {
    if (a->missedBy != b->missedBy) return a->missedBy > b->missedBy;
    return harder(*a, *b);
  });
  for (const ItemRow* item : missed) {
    if (tomorrow.words.size() == kWordsToRevisit) break;
    FocusWord word{*item, {}};
    for (const Student& student : report.students) {
      // The facts come from the latest lesson, so a word missed in an earlier lesson alone names
      // nobody here.
      if (!student.facts.missedSlots.test(static_cast<std::size_t>(item->slot))) continue;
      if (word.aside.named.size() < kAsideNamed) {
        word.aside.named.push_back(shownStudent(student));
      } else {
        ++word.aside.more;
      }
    }
    tomorrow.words.push_back(std::move(word));
  }
  for (const Student& student : report.students) {
    if (student.earlier.empty()) continue;
    // The last of the earlier lessons is the one just before the latest, so the change is measured
    // over one step, not from the student's first lesson.
    const FirstTries before = student.earlier.back().overall();
    const FirstTries after = student.latest.overall();
    // Too few judged tries in either lesson leave the student out, and this has to be settled
    // before the two percentages are dereferenced.
    if (before.judged < kFirstTriesToJudge || after.judged < kFirstTriesToJudge) continue;
    const Change change{shownStudent(student), *percentOf(before), *percentOf(after)};
    // A change of exactly kChangePoints counts. Smaller ones, up or down, put the student in
    // neither list.
    if (change.after - change.before >= kChangePoints) tomorrow.improved.push_back(change);
    if (change.before - change.after >= kChangePoints) tomorrow.fellBack.push_back(change);
  }
  return tomorrow;
}

}  // namespace

// The words must match exactly, case included, unlike the section and student filters. An unknown
// or empty word gives no order, and the caller decides what then.
std::optional<StudentOrder> studentOrderNamed(std::string_view name) {
  constexpr std::pair<std::string_view, StudentOrder> kNames[] = {{"class", StudentOrder::Class},
                                                                  {"name", StudentOrder::Name},
                                                                  {"accuracy", StudentOrder::Accuracy},
                                                                  {"score", StudentOrder::Score},
                                                                  {"reached", StudentOrder::Reached}};
  for (const auto& [word, order] : kNames) {
    if (name == word) return order;
  }
  return std::nullopt;
}

int lessonItemCount(const ItemBank& bank) {
  int count = 0;
  // Slots count from 1. The bound is tested first, so no slot past kBankSlots is asked for. With
  // nouns in slots 1 to 3 and the end marker in slot 4, the count is 3.
  while (count < kBankSlots && !bank.slot(count + 1).singular.empty() && bank.slot(count + 1).singular != kEndMarker) {
    ++count;
  }
  return count;
}

bool isChosen(const StudentKey& key, const ReportOptions& options) { return chosen(key, options); }

std::optional<Behind> behindInLesson(const StudentRow& latest, double median, int students, int lessonItems) {
  // A student who finished the lesson is not behind, whatever the median says.
  if (latest.itemsFinished >= lessonItems || !behindMedian(latest.itemsReached, median, students)) return std::nullopt;
  return Behind{latest.itemsReached, median, students};
}

// The lessons must not be empty and the latest must be last: back() is taken at once, and the size
// less one would wrap round at zero. The rows are moved out as the function goes, so the steps
// that read them come first.
Student studentOf(const StudentKey& key, StudentLessons lessons, const ReportOptions& options, const ItemBank& bank,
                  ItemCounter* items) {
  Student student;
  // Needs the file names and dates of all the rows, so it runs before any row is moved away.
  student.fileNotes = fileNotes(lessons.lessons);
  FoldedLesson& latest = lessons.lessons.back();
  const std::vector<ItemRecord> answers = unpackedAnswers(latest.answers, bank);
  const LessonReading reading = readLesson(answers, bank);
  student.facts = reading.facts;
  // Counts the latest lesson alone. ClassModel::takeOut later uncounts the answers kept in the
  // student, so what is counted here and what is kept there must be the same answers.
  if (items) items->count(answers);
  student.helpReasons = helpReasons(latest.row, reading, options.belowPercent, bank);
  student.latest = std::move(latest.row);
  // A copy, not a move: the lesson's own text goes with its lessons, in one piece of memory that the next
  // student can take over, so that a large class is not held twice over while it is reported.
  student.answers = latest.answers;
  student.machine = key.machine;
  student.earlier.reserve(lessons.lessons.size() - 1);
  // Stops one short of the end, because the last lesson's row has already been moved into
  // `latest`: of 4 lessons, 0 to 2 go to the earlier ones, in order.
  for (std::size_t index = 0; index + 1 < lessons.lessons.size(); ++index) {
    student.earlier.push_back(std::move(lessons.lessons[index].row));
  }
  return student;
}

// The counter must already hold the latest lessons of just these students, since the items, rules
// and hardest words come from it and not from the students. Later steps build on earlier ones:
// rules on items, the summary on items, and tomorrow's lesson on students, items and rules.
ClassReport reportOfStudents(std::deque<Student> students, const ItemCounter& items, FolderCounts counts,
                             std::string folderName, const ReportOptions& options) {
  ClassReport report;
  report.folderName = std::move(folderName);
  report.options = options;
  loadItemBank(report.bank);
  report.lessonItems = lessonItemCount(report.bank);
  report.students = std::move(students);
  markBehind(report.students, report.lessonItems);
  std::sort(report.students.begin(), report.students.end(),
            [&](const Student& a, const Student& b) { return before(a, b, options.order); });
  report.items = items.rows(report.bank);
  report.rules = ruleGroups(report.items);
  report.sections = sectionSummaries(report.students);
  report.summary =
      classSummary(counts, report.students, report.items, options.section.empty() && options.student.empty());
  // Pointers into report.students, good here because the deque is neither resized nor sorted again
  // after this.
  std::vector<const StudentRow*> rows;
  rows.reserve(report.students.size());
  for (const Student& student : report.students) rows.push_back(&student.latest);
  report.spread = accuracySpread(rows);
  report.sharedLogins = sharedLogins(report.students);
  report.tomorrow = tomorrowsLessonOf(report);
  report.skipped = std::move(counts.skipped);
  return report;
}

ClassReport classReport(ClassFolder folder, std::string folderName, const ReportOptions& options) {
  ItemBank bank;
  loadItemBank(bank);
  FolderCounts counts{folder.filesRead, folder.copies, static_cast<int>(folder.beforeSignIn.size()),
                      std::move(folder.skipped)};
  std::deque<Student> students;
  ItemCounter items;
  // Each student's node is let go as soon as it is taken over, so that the folder and the report are never
  // both held whole.
  while (!folder.students.empty()) {
    auto node = folder.students.extract(folder.students.begin());
    // Skipped before studentOf, so a student who was not chosen adds nothing to the item counter
    // either; the node is freed all the same.
    if (!chosen(node.key(), options)) continue;
    students.push_back(studentOf(node.key(), std::move(node.mapped()), options, bank, &items));
  }
  return reportOfStudents(std::move(students), items, std::move(counts), std::move(folderName), options);
}

std::string reportDateToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[16] = "";
  // The day is the machine's local one. If the local time cannot be had, the text stays empty.
  if (::localtime_r(&now, &local)) std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// A folder that cannot be read ends the call with its problem, while a problem with the section
// names file merely joins the skipped files and the report is still made.
ReadResult<ClassReport> readClassReport(const std::filesystem::path& folder, std::string folderName,
                                        const ReportOptions& options, std::string madeOn) {
  ItemBank bank;
  loadItemBank(bank);
  ReadResult<ClassFolder> read = readClassFolder(folder, bank);
  if (!read.value) return readProblem<ClassReport>(read.problem);
  ReportOptions named = options;
  Result<SectionNames> names = readSectionNamesFile(folder / kSectionNamesFile);
  if (names) {
    named.sectionNames = *names;
    for (std::size_t index = 0; index < kClassSections.size(); ++index) {
      // A name given in the options wins over the file's, slot by slot, and the file fills the
      // rest. ClassModel::ofFolder settles it the same way.
      if (!options.sectionNames.names[index].empty())
        named.sectionNames.names[index] = options.sectionNames.names[index];
    }
  } else {
    read.value->skipped.push_back({std::string(kSectionNamesFile), names.message()});
  }
  ClassReport report = classReport(std::move(*read.value), std::move(folderName), named);
  report.madeOn = std::move(madeOn);
  return {std::move(report), ""};
}

// The pointers lead into the report, in its order, and hold as long as the report lives and its
// students are not changed.
std::vector<const Student*> studentsNeedingHelp(const ClassReport& report) {
  std::vector<const Student*> needing;
  for (const Student& student : report.students) {
    if (!student.helpReasons.empty()) needing.push_back(&student);
  }
  return needing;
}

// Relies on `behind` as reportOfStudents set it; the pointers are bound to the report as in
// studentsNeedingHelp.
std::vector<const Student*> studentsBehind(const ClassReport& report) {
  std::vector<const Student*> behind;
  for (const Student& student : report.students) {
    if (student.behind) behind.push_back(&student);
  }
  return behind;
}

// Goes through the latest lesson's answers item by item, with spelling, pronunciation and sentence
// in that order within an item. The right answers come from the bank, not from the student's
// record.
std::vector<MissedQuestion> missedQuestions(const Student& student, const ItemBank& bank) {
  std::vector<MissedQuestion> missed;
  for (const ItemRecord& item : unpackedAnswers(student.answers, bank)) {
    const NounItem& noun = bank.slot(item.slot);
    addMissedChoice(missed, item, ItemQuestion::Spelling, item.spelling, noun.spellingCode);
    addMissedChoice(missed, item, ItemQuestion::Pronunciation, item.pronunciation, noun.soundCode);
    // The same rule as addMissedChoice, for typed answers: a wrong first try makes the entry, and
    // each wrong text is listed as it was typed.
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
