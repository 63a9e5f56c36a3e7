#pragma once
// Reading a class folder, one file at a time: every file whose name ends in ".KVX", in any case, in the
// folder and in its subfolder "earlier/" (where the class server keeps the lessons a student's later lesson
// replaced) is read, never written, and folded into its student's lessons. Saves of the same run of the
// lesson (the same file twice, a link, a browser's "(1)" copy, a later save) count once; a student's other
// runs are earlier lessons. With the class server's upload log, a login whose runs were under way at the
// same time on two machines is two students. A file that is not a score file is kept aside with the reason,
// and the others are still read. No file's text is held once it is folded.
#include <compare>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bank/item_bank.h"
#include "report/folded_lesson.h"
#include "report/upload_log.h"
#include "scorefile/lesson_save.h"
#include "seams/result.h"

namespace manyfold {

struct SkippedFile {
  std::string fileName;
  std::string reason;
  friend bool operator==(const SkippedFile&, const SkippedFile&) = default;
};

// Who a student is: a login name with a class section, and, when the login was used on two machines at the
// same time, the machine's address (empty otherwise).
struct StudentKey {
  std::string classSection;
  std::string loginName;
  std::string machine;
  friend auto operator<=>(const StudentKey&, const StudentKey&) = default;
  friend bool operator==(const StudentKey&, const StudentKey&) = default;
};

// One student's lessons, one per run, in the order they were saved: the last is the latest, the result.
struct StudentLessons {
  std::vector<FoldedLesson> lessons;
  const FoldedLesson& latest() const { return lessons.back(); }
};

struct ClassFolder {
  std::map<StudentKey, StudentLessons> students;
  std::vector<std::string> beforeSignIn;  // the files of a stop before anyone signed in
  std::vector<SkippedFile> skipped;
  int filesRead = 0;  // score files read, copies and stops before sign-in included
  int copies = 0;     // files that were another save of a lesson counted already
};

// Whether the name is a score file's: it ends in ".KVX", in any case (".KVX" alone included).
bool isScoreFileName(std::string_view name);

// Folds one lesson into a student's: another save of one of its runs (the later save is kept) or another
// run. Returns whether it was another save.
bool addLesson(StudentLessons& student, FoldedLesson lesson, const ItemBank& bank);

// Folds one lesson into the class: a new student, an earlier or later lesson of a student, or a copy.
void addLesson(ClassFolder& folder, FoldedLesson lesson, const ItemBank& bank);

// A login's lessons as one student, or, when two of its runs were under way at the same time on two
// machines, as one student per machine, each lesson with the machine it came from (lessons no log line
// tells of make one more, of a machine not known). The keys are the login's with the machine filled in.
std::vector<std::pair<StudentKey, StudentLessons>> studentsOfLogin(StudentKey login, StudentLessons lessons);

// The machine of a split login's lessons that no log line tells of.
inline constexpr std::string_view kMachineNotKnown = "machine not known";

// Splits every login of the folder used on two machines at once, as above.
void separateMachines(ClassFolder& folder);

// Each score file of `folder` and of its "earlier/", one at a time, in the order of their names: its name as
// the report shows it ("earlier/ABO.KVX"), its bytes (valid only during the call) and its owner's account, or
// why it cannot be read. Fails only when the folder itself cannot be listed.
using FileReader = std::function<void(const std::string& name, std::string_view bytes, const std::string& problem,
                                      const std::string& owner)>;
Status readScoreFiles(const std::filesystem::path& folder, const FileReader& read);

// The run the upload log tells of for the file `fileName`, when it names the same student as its header.
std::shared_ptr<const LessonRun> runOfFile(const UploadLog& log, const std::string& fileName, const StudentRow& row);

// One file's bytes (into `bytes`, up to one more than a score file's limit) and the number of the account
// that owns it; why it cannot be read, when it cannot.
std::optional<std::string> readScoreFileBytes(const std::filesystem::path& path, std::string& bytes, unsigned& owner);

// The score files of `folder` (and of its "earlier/"), with the runs its upload log tells, or why the folder
// cannot be read.
ReadResult<ClassFolder> readClassFolder(const std::filesystem::path& folder, const ItemBank& bank);

// The name of the account with the number `owner`, or the number when it has no name.
std::string accountName(unsigned owner);

}  // namespace manyfold
