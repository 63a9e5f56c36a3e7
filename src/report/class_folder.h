#pragma once
// Reading a class folder, one file at a time: every file whose name ends in ".KVX", in any case, in the
// folder and in its subfolder "earlier/" (where the class server keeps the lessons a student's later lesson
// replaced) is read, never written, and folded into its student's lessons. Saves of the same lesson run (the
// same file twice, a link, a browser's "(1)" copy, a later save) count once; a student's other lessons are
// earlier attempts. A file that is not a score file is kept aside with the reason, and the others are still
// read. No file's text is held once it is folded.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bank/item_bank.h"
#include "report/folded_lesson.h"
#include "scorefile/lesson_save.h"

namespace manyfold {

struct SkippedFile {
  std::string fileName;
  std::string reason;
  friend bool operator==(const SkippedFile&, const SkippedFile&) = default;
};

// One student (a login name with a class section): the latest lesson with its answers, and the earlier ones.
struct StudentLessons {
  FoldedLesson latest;
  std::vector<StudentRow> earlier;  // oldest first
  std::vector<std::uint64_t> earlierDigests;
};

struct ClassFolder {
  // By class section, then login name.
  std::map<std::pair<std::string, std::string>, StudentLessons> students;
  std::vector<std::string> beforeSignIn;  // the files of a stop before anyone signed in
  std::vector<SkippedFile> skipped;
  int filesRead = 0;  // score files read, copies and stops before sign-in included
  int copies = 0;     // files that were another save of a lesson counted already
};

// Whether the name is a score file's: it ends in ".KVX", in any case (".KVX" alone included).
bool isScoreFileName(std::string_view name);

// Folds one lesson into the class: a new student, an earlier or later lesson of a student, or a copy.
void addLesson(ClassFolder& folder, FoldedLesson lesson);

// One score file read (through `buffer`, which the caller keeps for the next one) and folded, named
// `shownName` as the report names it ("earlier/BO.KVX"); or why it is not one the report takes.
ReadResult<FoldedLesson> readFolderFile(const std::filesystem::path& path, const std::string& shownName,
                                        const ItemBank& bank, std::string& buffer);

// The score files of `folder` (and of its "earlier/"), or why the folder cannot be read.
ReadResult<ClassFolder> readClassFolder(const std::filesystem::path& folder, const ItemBank& bank);

}  // namespace manyfold
