#pragma once
// Everything the class report shows, gathered once from the folded folder: the terminal, the page and the
// spreadsheet tables are all written from this one value. readClassReport is the whole of it for a caller
// that has only a folder: manyfold-report and the class server's teacher page both start there.
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/class_figures.h"
#include "report/class_folder.h"
#include "report/help_rules.h"
#include "report/section_names.h"

namespace manyfold {

// How the students' table is ordered. Accuracy, score and items reached put the lowest first.
enum class StudentOrder { Class, Name, Accuracy, Score, Reached };
// The order named "class", "name", "accuracy", "score" or "reached".
std::optional<StudentOrder> studentOrderNamed(std::string_view name);

struct ReportOptions {
  int belowPercent = kDefaultBelowPercent;  // a question type with a lower first-try accuracy needs help
  std::string section;                      // only this class section ("OPC", its last letter "C", or its name)
  std::string student;                      // only this login name
  StudentOrder order = StudentOrder::Class;
  SectionNames sectionNames;
};

// A student far behind the others of the same lesson: the items they reached beside the lesson's median.
struct Behind {
  int reached = 0;
  double median = 0;
  int students = 0;  // in the lesson: the same class section on the same day
  friend bool operator==(const Behind&, const Behind&) = default;
};

// A student: the latest lesson (their result) with its answers, the earlier ones as a trend, and why they
// need help, when they do.
struct Student {
  StudentRow latest;
  std::vector<StudentRow> earlier;  // oldest first
  std::string answers;              // the latest lesson's, packed
  LessonFacts facts;                // the latest lesson's
  std::string machine;              // when the login was used on two machines at once: this student's
  std::vector<std::string> helpReasons;
  std::optional<Behind> behind;
  std::vector<std::string> fileNotes;  // a lesson whose file another account saved
  friend bool operator==(const Student&, const Student&) = default;
};

// A login that was used on two machines or more at the same time, and so counts as a student per machine.
struct SharedLogin {
  std::string loginName;
  std::string classSection;
  std::vector<std::string> machines;
  friend bool operator==(const SharedLogin&, const SharedLogin&) = default;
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

// What tomorrow's lesson might go over: the plural classes the class missed most, the words missed most,
// the students to take aside for each, and who improved or fell back since their earlier lesson.
// The students to take aside: the first few named, the rest counted.
struct Aside {
  std::vector<std::string> named;
  int more = 0;
  friend bool operator==(const Aside&, const Aside&) = default;
};
// At most this many students are named to take aside.
inline constexpr std::size_t kAsideNamed = 8;
struct FocusRule {
  RuleGroup rule;
  Aside aside;  // the students who missed most of their first tries at it, fewest right first
  friend bool operator==(const FocusRule&, const FocusRule&) = default;
};
struct FocusWord {
  ItemRow item;
  Aside aside;  // the students who missed it at the first try
  friend bool operator==(const FocusWord&, const FocusWord&) = default;
};
struct Change {
  std::string student;  // as the report shows the student
  int before = 0;       // percent right at the first try in the earlier lesson
  int after = 0;        // and in the latest
  friend bool operator==(const Change&, const Change&) = default;
};
struct TomorrowsLesson {
  std::vector<FocusRule> rules;
  std::vector<FocusWord> words;
  std::vector<Change> improved;
  std::vector<Change> fellBack;
  friend bool operator==(const TomorrowsLesson&, const TomorrowsLesson&) = default;
};
// A plural class goes into tomorrow's lesson below this share right at the first try, at most this many.
inline constexpr int kRevisitBelowPercent = 80;
inline constexpr std::size_t kRulesToRevisit = 2;
inline constexpr std::size_t kWordsToRevisit = 5;
// A student is taken aside for a plural class when they missed at least half of at least this many first
// tries at it.
inline constexpr int kAsideFewestTries = 2;
// Improved or fell back: by this many points of first tries right or more, each lesson with enough first
// tries to judge.
inline constexpr int kChangePoints = 10;

struct ClassReport {
  std::string folderName;  // as the teacher named it
  std::string madeOn;      // the day the report was made, "YYYY-MM-DD"; empty when not known
  ReportOptions options;
  int lessonItems = 0;  // the items of the lesson
  // In options.order; a deque, so that a large class is never held twice while it is taken over.
  std::deque<Student> students;
  std::vector<ItemRow> items;  // hardest first, from the students' latest lessons
  std::vector<RuleGroup> rules;
  std::vector<SectionSummary> sections;  // one per class section
  ClassSummary summary;
  std::vector<AccuracyBin> spread;
  std::vector<SharedLogin> sharedLogins;
  TomorrowsLesson tomorrow;
  std::vector<SkippedFile> skipped;
  ItemBank bank;
};

// The report of the folder's students, chosen and ordered by `options`.
ClassReport classReport(ClassFolder folder, std::string folderName, const ReportOptions& options = {});

// The two steps of classReport, for a caller that keeps the class up to date itself (the class model):
// whether `options` choose the student; one student from their lessons (everything but `behind`, which
// takes the whole class); and the report of the chosen students with the items counted from their latest
// lessons and the folder's counts.
bool isChosen(const StudentKey& key, const ReportOptions& options);
// studentOf counts the latest lesson's items into `items` when given one.
Student studentOf(const StudentKey& key, StudentLessons lessons, const ReportOptions& options, const ItemBank& bank,
                  ItemCounter* items = nullptr);
// Whether a student whose latest lesson is `latest` is behind its lesson of `students` with that median.
std::optional<Behind> behindInLesson(const StudentRow& latest, double median, int students, int lessonItems);
struct FolderCounts {
  int filesRead = 0;
  int copies = 0;
  int beforeSignIn = 0;
  std::vector<SkippedFile> skipped;
};
ClassReport reportOfStudents(std::deque<Student> students, const ItemCounter& items, FolderCounts counts,
                             std::string folderName, const ReportOptions& options);

// Today's date where the report is made, "YYYY-MM-DD", for `madeOn`.
std::string reportDateToday();

// The folder read and reported: the entry point for a caller with only a folder. `madeOn` is the date the
// pages print ("YYYY-MM-DD"). The sections are named by the folder's section-names.conf when it has one,
// and by `options` over it.
ReadResult<ClassReport> readClassReport(const std::filesystem::path& folder, std::string folderName,
                                        const ReportOptions& options = {}, std::string madeOn = "");

// The students who need help, and those far behind, in the students' order.
std::vector<const Student*> studentsNeedingHelp(const ClassReport& report);
std::vector<const Student*> studentsBehind(const ClassReport& report);

// Every question of the student's latest lesson missed at the first try, item by item.
std::vector<MissedQuestion> missedQuestions(const Student& student, const ItemBank& bank);

// The items in the lesson: the bank's slots up to its end marker.
int lessonItemCount(const ItemBank& bank);

}  // namespace manyfold
