#pragma once
// The class as the class server keeps it in memory: the folder's score files folded, and kept up to date
// one file at a time, so that a new upload costs its own student's lessons only, never the whole folder.
// The report is made from it when asked for and kept until the next change; the rows of the students that
// changed since a version the caller saw are given on their own, with the class's figures, for a live view
// that sends only what changed.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "report/class_report.h"
#include "report/upload_log.h"
#include "seams/result.h"

namespace manyfold {

class ClassModel {
 public:
  explicit ClassModel(std::string folderName, ReportOptions options = {});

  // The folder's score files, its upload log and its section names, read as readClassReport reads them.
  static Result<ClassModel> ofFolder(const std::filesystem::path& folder, std::string folderName,
                                     ReportOptions options = {});

  // A score file of the folder came or changed. `name` is its name in the folder ("CBRENAX.KVX",
  // "earlier/CBRENAX-2.KVX"); `owner` the account it belongs to, when known. A file that is not a score file
  // is kept among the skipped ones with its reason.
  void putFile(const std::string& name, std::string_view bytes, const std::string& owner = "");
  // The file is no longer in the folder (a score file's or a skipped one's); nothing when it was not known.
  void removeFile(const std::string& name);
  // The upload log read again: the runs it tells of go with their files from now on.
  void setUploadLog(UploadLog log);
  // One upload as the class server has just logged it: `run` goes with the file `name` from now on (and
  // with the run's other files, its last upload); with `earlier`, the run that was at `name` moved there.
  // Costs the log's entries only: the files put in again (putFile) take the runs with them.
  void noteUpload(const std::string& name, const LessonRun& run, const std::string& earlier = "");
  void setSectionNames(const SectionNames& names);
  // The day the report prints, "YYYY-MM-DD".
  void setMadeOn(std::string madeOn);

  // Grows by one with every change.
  std::uint64_t version() const { return version_; }

  // The report of the class as it is now: made at the first call after a change, then kept.
  const ClassReport& report();

  // What changed after `since`, a version that an earlier call gave: each student whose row changed (their
  // lessons, or whether they are behind), as the report shows them now, the students no longer there, and
  // the class's figures. Costs a copy of each changed row and a few additions per student for the figures;
  // no report is made.
  struct Changes {
    std::uint64_t version = 0;
    std::vector<Student> changed;  // in no particular order
    std::vector<StudentKey> gone;
    ClassSummary summary;  // without the hardest items, which take the whole class
  };
  Changes changesSince(std::uint64_t since) const;

  // The student's row as the report shows it now, or none.
  std::optional<Student> student(const StudentKey& key) const;

 private:
  using Login = std::pair<std::string, std::string>;   // class section, login name
  using Lesson = std::pair<std::string, std::string>;  // class section, day: the students who had it together
  struct File {
    std::optional<FoldedLesson> lesson;
    std::string problem;  // why it is not a score file
    std::string owner;
  };
  struct Kept {
    Student student;  // everything but `behind`, which the lesson it belongs to gives
    std::uint64_t changed = 0;
  };
  struct OfLogin {
    std::set<std::string> files;
    std::vector<StudentKey> students;
    int copies = 0;
  };

  void forget(const std::string& name);
  std::optional<Login> takeOutFile(const std::string& name);
  void refold(const Login& login);
  void refoldAll();
  // A student's row into the class and out of it: its lesson's items reached and the items' tallies.
  Lesson putIn(const StudentKey& key, Student student, std::uint64_t changed);
  Lesson takeOut(const StudentKey& key, const Student& student);
  void markBehindIn(const Lesson& lesson, const std::vector<StudentKey>& putIn);

  std::string folderName_;
  ReportOptions options_;
  std::string madeOn_;
  ItemBank bank_;
  int lessonItems_ = 0;
  UploadLog log_;
  std::map<std::string, File> files_;
  std::map<Login, OfLogin> logins_;
  std::map<StudentKey, Kept> students_;
  std::map<Lesson, std::multimap<int, StudentKey>> lessons_;  // each lesson's students by the items they reached
  std::map<StudentKey, std::optional<Behind>> behind_;
  std::map<Lesson, std::set<StudentKey>> behindIn_;  // each lesson's students who are behind
  std::map<StudentKey, std::uint64_t> goneAt_;
  ItemCounter items_;  // of every chosen student's latest lesson
  std::uint64_t version_ = 0;
  std::optional<ClassReport> report_;
  std::uint64_t reportVersion_ = 0;
};

}  // namespace manyfold
