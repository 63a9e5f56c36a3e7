// The model's steps: a file in or out is folded into its login's lessons again (a login's files are few),
// its students' rows made again and the items' tallies moved by their latest lessons; the lessons they sat
// in say who is behind. The report is made from the kept rows, once per version.
#include "report/class_model.h"

#include <iterator>

#include "report/class_folder.h"
#include "scorefile/read_score_file.h"

namespace manyfold {

ClassModel::ClassModel(std::string folderName, ReportOptions options)
    : folderName_(std::move(folderName)), options_(std::move(options)) {
  loadItemBank(bank_);
  lessonItems_ = lessonItemCount(bank_);
}

Result<ClassModel> ClassModel::ofFolder(const std::filesystem::path& folder, std::string folderName,
                                        ReportOptions options) {
  Result<SectionNames> names = readSectionNamesFile(folder / kSectionNamesFile);
  if (names) {
    for (std::size_t index = 0; index < kClassSections.size(); ++index) {
      if (options.sectionNames.names[index].empty()) options.sectionNames.names[index] = names->names[index];
    }
  }
  ClassModel model(std::move(folderName), std::move(options));
  model.log_ = readUploadLog(folder);
  const Status read = readScoreFiles(folder, [&](const std::string& name, std::string_view bytes,
                                                 const std::string& problem, const std::string& owner) {
    if (problem.empty()) {
      model.putFile(name, bytes, owner);
    } else {
      model.files_[name].problem = problem;
    }
  });
  if (!read) return read;
  if (!names) model.files_[std::string(kSectionNamesFile)].problem = names.message();
  return model;
}

// The file's login before and after are folded again once the file is in place, so that a file replaced by
// a later save of the same lesson moves no one else's row.
void ClassModel::putFile(const std::string& name, std::string_view bytes, const std::string& owner) {
  ++version_;
  const std::optional<Login> before = takeOutFile(name);
  File& file = files_[name];
  file.owner = owner;
  ReadResult<ScoreFileRecords> records = bytes.size() > kScoreFileByteLimit
                                             ? readProblem<ScoreFileRecords>("the file is larger than 1 MB")
                                             : parseScoreFile(bytes, bank_);
  if (!records.value) {
    file.problem = records.problem;
    if (before) refold(*before);
    return;
  }
  FoldedLesson lesson = foldLesson(*records.value, name, bank_);
  lesson.owner = owner;
  lesson.run = runOfFile(log_, name, lesson.row);
  const Login login{lesson.row.classSection, lesson.row.loginName};
  file.lesson = std::move(lesson);
  if (!login.second.empty()) logins_[login].files.insert(name);
  if (before && *before != login) refold(*before);
  if (!login.second.empty()) refold(login);
}

void ClassModel::removeFile(const std::string& name) {
  if (!files_.contains(name)) return;
  ++version_;
  forget(name);
}

// Takes the file out, and its login's lessons without it.
void ClassModel::forget(const std::string& name) {
  if (const std::optional<Login> login = takeOutFile(name)) refold(*login);
}

// The file taken out of the folder's files and its login's; the login it was a lesson of, if any.
std::optional<ClassModel::Login> ClassModel::takeOutFile(const std::string& name) {
  const auto found = files_.find(name);
  if (found == files_.end()) return std::nullopt;
  std::optional<Login> login;
  if (found->second.lesson && !found->second.lesson->row.loginName.empty()) {
    login = Login{found->second.lesson->row.classSection, found->second.lesson->row.loginName};
  }
  files_.erase(found);
  if (login) logins_[*login].files.erase(name);
  return login;
}

void ClassModel::setUploadLog(UploadLog log) {
  ++version_;
  log_ = std::move(log);
  for (auto& [name, file] : files_) {
    if (file.lesson) file.lesson->run = runOfFile(log_, name, file.lesson->row);
  }
  refoldAll();
}

void ClassModel::noteUpload(const std::string& name, const LessonRun& run, const std::string& earlier) {
  ++version_;
  std::map<std::string, LessonRun>& runs = log_.runOfFile;
  if (const auto moved = runs.find(name); !earlier.empty() && moved != runs.end()) {
    LessonRun before = moved->second;
    runs[earlier] = std::move(before);
  }
  for (auto& [file, other] : runs) {
    if (!run.runId.empty() && other.runId == run.runId) other.lastUpload = run.lastUpload;
  }
  runs[name] = run;
}

// Every row shows its section's name, and a section chosen by its name may now be another.
void ClassModel::setSectionNames(const SectionNames& names) {
  ++version_;
  options_.sectionNames = names;
  refoldAll();
}

void ClassModel::setMadeOn(std::string madeOn) {
  ++version_;
  madeOn_ = std::move(madeOn);
}

void ClassModel::refoldAll() {
  std::vector<Login> logins;
  logins.reserve(logins_.size());
  for (const auto& entry : logins_) logins.push_back(entry.first);
  for (const Login& login : logins) refold(login);
}

// The login's students are taken out, made again from its files and put back; the lessons they sat in are
// looked at once all of them are in place, and a row made again as it was is no change.
void ClassModel::refold(const Login& login) {
  std::map<StudentKey, Kept> before;
  std::set<Lesson> touched;
  OfLogin& of = logins_[login];
  for (const StudentKey& key : of.students) {
    auto node = students_.extract(key);
    if (node.empty()) continue;
    touched.insert(takeOut(key, node.mapped().student));
    before.insert(std::move(node));
  }
  of.students.clear();
  of.copies = 0;
  StudentLessons lessons;
  for (const std::string& name : of.files) {
    if (addLesson(lessons, *files_.at(name).lesson, bank_)) ++of.copies;
  }
  if (lessons.lessons.empty()) {
    logins_.erase(login);
  } else {
    for (auto& [key, studentLessons] : studentsOfLogin({login.first, login.second, ""}, std::move(lessons))) {
      if (!isChosen(key, options_)) continue;
      Student student = studentOf(key, std::move(studentLessons), options_, bank_, &items_);
      const auto was = before.find(key);
      const bool same = was != before.end() && was->second.student == student;
      const std::uint64_t changed = same ? was->second.changed : version_;
      if (was != before.end()) before.erase(was);
      touched.insert(putIn(key, std::move(student), changed));
      logins_.at(login).students.push_back(key);
    }
  }
  for (const auto& entry : before) {
    goneAt_[entry.first] = version_;
    behind_.erase(entry.first);
  }
  const std::vector<StudentKey> none;
  for (const Lesson& lesson : touched) {
    if (lessons_.contains(lesson)) markBehindIn(lesson, logins_.contains(login) ? logins_.at(login).students : none);
  }
}

ClassModel::Lesson ClassModel::putIn(const StudentKey& key, Student student, std::uint64_t changed) {
  Lesson lesson{student.latest.classSection, student.latest.date};
  lessons_[lesson].emplace(student.latest.itemsReached, key);
  students_[key] = {std::move(student), changed};
  goneAt_.erase(key);
  return lesson;
}

ClassModel::Lesson ClassModel::takeOut(const StudentKey& key, const Student& student) {
  Lesson lesson{student.latest.classSection, student.latest.date};
  items_.uncount(unpackedAnswers(student.answers, bank_));
  std::multimap<int, StudentKey>& students = lessons_.at(lesson);
  auto [from, to] = students.equal_range(student.latest.itemsReached);
  for (; from != to; ++from) {
    if (from->second == key) {
      students.erase(from);
      break;
    }
  }
  behindIn_[lesson].erase(key);
  if (students.empty()) {
    lessons_.erase(lesson);
    behindIn_.erase(lesson);
  }
  return lesson;
}

// Each student of the lesson whose place beside its median moved is changed: those behind before, those
// just put in, and those few enough items in to be behind now. The rest, far from the median's half, keep
// their rows, so that a large lesson is not gone through for every file.
void ClassModel::markBehindIn(const Lesson& lesson, const std::vector<StudentKey>& putIn) {
  const std::multimap<int, StudentKey>& students = lessons_.at(lesson);
  const int count = static_cast<int>(students.size());
  const int lowerMiddle = (count - 1) / 2;
  const int upperMiddle = count / 2;
  const double median =
      (std::next(students.begin(), lowerMiddle)->first + std::next(students.begin(), upperMiddle)->first) / 2.0;
  std::set<StudentKey> looked(putIn.begin(), putIn.end());
  looked.insert(behindIn_[lesson].begin(), behindIn_[lesson].end());
  for (auto at = students.begin(); at != students.end() && at->first * 100.0 < median * kBehindPercentOfMedian; ++at) {
    looked.insert(at->second);
  }
  for (const StudentKey& key : looked) {
    const auto kept = students_.find(key);
    if (kept == students_.end()) continue;
    const StudentRow& latest = kept->second.student.latest;
    if (latest.classSection != lesson.first || latest.date != lesson.second) continue;
    const std::optional<Behind> behind = behindInLesson(latest, median, count, lessonItems_);
    if (behind) {
      behindIn_[lesson].insert(key);
    } else {
      behindIn_[lesson].erase(key);
    }
    auto [was, fresh] = behind_.try_emplace(key, behind);
    if (!fresh && was->second == behind) continue;
    was->second = behind;
    if (!fresh) kept->second.changed = version_;
  }
}

std::optional<Student> ClassModel::student(const StudentKey& key) const {
  const auto found = students_.find(key);
  if (found == students_.end()) return std::nullopt;
  Student student = found->second.student;
  const auto behind = behind_.find(key);
  if (behind != behind_.end()) student.behind = behind->second;
  return student;
}

ClassModel::Changes ClassModel::changesSince(std::uint64_t since) const {
  Changes changes;
  changes.version = version_;
  ClassSummary& summary = changes.summary;
  for (const auto& [key, kept] : students_) {
    const StudentRow& latest = kept.student.latest;
    ++summary.students;
    summary.earlierLessons += static_cast<int>(kept.student.earlier.size());
    summary.itemsFinished += latest.itemsFinished;
    summary.spelling += latest.spelling;
    summary.pronunciation += latest.pronunciation;
    summary.sentence += latest.sentence;
    if (kept.changed > since) changes.changed.push_back(*student(key));
  }
  for (const auto& [key, at] : goneAt_) {
    if (at > since) changes.gone.push_back(key);
  }
  for (const auto& [name, file] : files_) {
    if (!file.lesson) continue;
    ++summary.filesRead;
    if (file.lesson->row.loginName.empty()) ++summary.beforeSignIn;
  }
  for (const auto& [login, of] : logins_) summary.copies += of.copies;
  return changes;
}

const ClassReport& ClassModel::report() {
  if (report_ && reportVersion_ == version_) return *report_;
  std::deque<Student> students;
  for (const auto& entry : students_) students.push_back(*student(entry.first));
  const ClassSummary counts = changesSince(version_).summary;
  FolderCounts folder{counts.filesRead, counts.copies, counts.beforeSignIn, {}};
  for (const auto& [name, file] : files_) {
    if (!file.problem.empty()) folder.skipped.push_back({name, file.problem});
  }
  report_ = reportOfStudents(std::move(students), items_, std::move(folder), folderName_, options_);
  report_->madeOn = madeOn_;
  reportVersion_ = version_;
  return *report_;
}

}  // namespace manyfold
