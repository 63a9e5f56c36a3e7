#pragma once
// Everything the class report shows, gathered once from the folded folder: the terminal, the page and the
// spreadsheet tables are all written from this one value. readClassReport is the whole of it for a caller
// that has only a folder: manyfold-report and the class server's teacher page both start there.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/class_figures.h"
#include "report/class_folder.h"

namespace manyfold {

// How the students' table is ordered. Accuracy, score and items reached put the lowest first.
enum class StudentOrder { Class, Name, Accuracy, Score, Reached };
// The order named "class", "name", "accuracy", "score" or "reached".
std::optional<StudentOrder> studentOrderNamed(std::string_view name);

inline constexpr int kDefaultBelowPercent = 60;

struct ReportOptions {
  int belowPercent = kDefaultBelowPercent;  // a question type with a lower first-try accuracy needs help
  std::string section;                      // only this class section ("OPC", or its last letter "C")
  std::string student;                      // only this login name
  StudentOrder order = StudentOrder::Class;
};

// A student: the latest lesson (their result) with its answers, the earlier ones as a trend, and why they
// need help, when they do.
struct Student {
  StudentRow latest;
  std::vector<StudentRow> earlier;  // oldest first
  std::string answers;              // the latest lesson's, packed
  std::vector<std::string> helpReasons;
};

// A question a student missed at the first try: what they answered, and the right answer.
struct MissedQuestion {
  int slot = 0;
  std::string singular;
  ItemQuestion question = ItemQuestion::Spelling;
  std::vector<std::string> answered;  // every wrong answer, in the order given
  std::string right;
  friend bool operator==(const MissedQuestion&, const MissedQuestion&) = default;
};

struct SectionSummary {
  std::string section;
  int students = 0;
  int needHelp = 0;
  long long scoreTotal = 0;
  FirstTries spelling;
  FirstTries pronunciation;
  FirstTries sentence;
};

struct ClassSummary {
  int students = 0;
  int filesRead = 0;
  int copies = 0;          // saves of a lesson counted already
  int earlierLessons = 0;  // lessons a later one of the same student replaced
  int beforeSignIn = 0;    // stops before anyone signed in
  int itemsFinished = 0;   // by all students together, in their latest lessons
  FirstTries spelling;
  FirstTries pronunciation;
  FirstTries sentence;
  std::vector<ItemRow> hardest;  // the hardest items that anyone missed, at most three
};

struct ClassReport {
  std::string folderName;  // as the teacher named it
  std::string madeOn;      // the day the report was made, "YYYY-MM-DD"; empty when not known
  ReportOptions options;
  int lessonItems = 0;            // the items of the lesson
  std::vector<Student> students;  // in options.order
  std::vector<ItemRow> items;     // hardest first, from the students' latest lessons
  std::vector<RuleGroup> rules;
  std::vector<SectionSummary> sections;  // one per class section
  ClassSummary summary;
  std::vector<AccuracyBin> spread;
  std::vector<SkippedFile> skipped;
  ItemBank bank;
};

// The report of the folder's students, chosen and ordered by `options`.
ClassReport classReport(ClassFolder folder, std::string folderName, const ReportOptions& options = {});

// Today's date where the report is made, "YYYY-MM-DD", for `madeOn`.
std::string reportDateToday();

// The folder read and reported: the entry point for a caller with only a folder. `madeOn` is the date the
// pages print ("YYYY-MM-DD").
ReadResult<ClassReport> readClassReport(const std::filesystem::path& folder, std::string folderName,
                                        const ReportOptions& options = {}, std::string madeOn = "");

// The students who need help, in the students' order.
std::vector<const Student*> studentsNeedingHelp(const ClassReport& report);

// Every question of the student's latest lesson missed at the first try, item by item.
std::vector<MissedQuestion> missedQuestions(const Student& student, const ItemBank& bank);

// The items in the lesson: the bank's slots up to its end marker.
int lessonItemCount(const ItemBank& bank);

}  // namespace manyfold
