// The worker waits for a change, gathers the changes that follow it for a short while, folds them in and
// makes the figures once for all of them. The upload log is read again with them, for the runs it tells of.
#include "class/report_keeper.h"

#include "report/class_folder.h"
#include "report/report_text.h"
#include "scorefile/lesson_save.h"

namespace manyfold {

namespace {

// Gathers notes of changed files and folds them into a class model in batches, then copies the
// figures out for readers. The notes wait in pending_, uploads_ and everything_ until foldPending
// takes them all at once, on the worker's thread or on that of a catchUp caller. guard_ covers the
// notes and the finished summary, modelGuard_ the model, the read buffer and the day. Each is
// released before the other is taken, so slow file reading holds up neither new notes nor
// summary().
ClassModel firstModel(const std::filesystem::path& folder, const ReportOptions& options) {
  Result<ClassModel> model = ClassModel::ofFolder(folder, folder.string(), options);
  // A folder that cannot be read gives an empty model instead of a failed start; files noted later
  // can still be put into it.
  return model ? std::move(model).value() : ClassModel(folder.string(), options);
}

}  // namespace

std::vector<std::string> classFigures(const ClassReport& report) {
  const ClassSummary& summary = report.summary;
  std::vector<std::string> figures = {counted(summary.students, "student", "students") + " in the folder"};
  figures.push_back(counted(static_cast<long long>(studentsNeedingHelp(report).size()), "needs help", "need help"));
  // One judged answer of any kind brings in the whole line, with all three shares.
  if (summary.spelling.judged + summary.pronunciation.judged + summary.sentence.judged > 0) {
    figures.push_back("first try right: spelling " + percentText(summary.spelling) + ", sound " +
                      percentText(summary.pronunciation) + ", sentence " + percentText(summary.sentence));
  }
  figures.push_back(counted(summary.itemsFinished, "item", "items") + " finished");
  return figures;
}

std::vector<std::string> tomorrowsLessonLines(const ClassReport& report) {
  std::vector<std::string> lines;
  const TomorrowsLesson& tomorrow = report.tomorrow;
  for (const FocusRule& rule : tomorrow.rules) lines.push_back(utf8Text(focusRuleText(rule)));
  for (const FocusWord& word : tomorrow.words) lines.push_back(utf8Text(focusWordText(word)));
  if (!tomorrow.improved.empty()) lines.push_back("Improved: " + utf8Text(changesText(tomorrow.improved)));
  if (!tomorrow.fellBack.empty()) lines.push_back("Fell back: " + utf8Text(changesText(tomorrow.fellBack)));
  return lines;
}

ReportKeeper::ReportKeeper(std::filesystem::path folder, ReportOptions options, std::function<void()> made)
    : folder_(std::move(folder)),
      options_(std::move(options)),
      made_(std::move(made)),
      model_(firstModel(folder_, options_)) {
  followTheDay();
  // Copied once, before any thread starts, and not changed afterwards, which lets sectionNames()
  // read it without a lock.
  sectionNames_ = model_.report().options.sectionNames;
  makeSummary();
  // The threads start last: until here the model and summary are used without a rival, and the
  // watch may call back as soon as it exists.
  worker_ = std::thread([this] { work(); });
  watch_ = std::make_unique<FolderWatch>(
      folder_, [this](const std::string& name) { fileChanged(name); },
      [this] {
        const std::scoped_lock lock(guard_);
        everything_ = true;
        changed_.notify_one();
      });
}

ReportKeeper::~ReportKeeper() {
  // The watch goes first, so that its callback cannot reach a keeper being taken down. The worker
  // is then woken and joined; changes still pending are dropped.
  watch_.reset();
  {
    const std::scoped_lock lock(guard_);
    stopping_ = true;
  }
  changed_.notify_one();
  worker_.join();
}

void ReportKeeper::fileChanged(const std::string& name) {
  const std::scoped_lock lock(guard_);
  pending_.insert(name);
  changed_.notify_one();
}

void ReportKeeper::fileUploaded(const std::string& name, const LessonRun& run, const std::string& earlier) {
  const std::scoped_lock lock(guard_);
  uploads_.push_back({name, run, earlier});
  pending_.insert(name);
  // The replaced run now lies under another name, so that file has to be read as well.
  if (!earlier.empty()) pending_.insert(earlier);
  changed_.notify_one();
}

ReportKeeper::Summary ReportKeeper::summary() const {
  const std::scoped_lock lock(guard_);
  return summary_;
}

void ReportKeeper::catchUp() {
  // made_ may be empty, and calling an empty std::function throws. It runs with neither lock held,
  // so it may call summary().
  if (foldPending() && made_) made_();
}

void ReportKeeper::withReport(const std::function<void(const ClassReport&)>& use) {
  // The lock is held while `use` runs: folding waits for it, and `use` must not call withReport or
  // catchUp, which would lock the same mutex again. The reference is good only during the call.
  const std::scoped_lock lock(modelGuard_);
  followTheDay();
  use(model_.report());
}

void ReportKeeper::work() {
  std::unique_lock lock(guard_);
  while (true) {
    changed_.wait(lock, [this] { return stopping_ || everything_ || !pending_.empty(); });
    if (stopping_) return;
    const auto first = std::chrono::steady_clock::now();
    std::size_t seen = pending_.size();
    // More changes that come close behind the first are folded in with it.
    while (!stopping_ && std::chrono::steady_clock::now() - first < kLongestDelay) {
      // Each new name starts the 150 ms again, but a file changed twice leaves the size as it was
      // and does not. With a new name every 100 ms the loop ends once 1000 ms have passed, or up
      // to one settling time later.
      changed_.wait_for(lock, kSettle, [this, seen] { return stopping_ || pending_.size() != seen; });
      if (pending_.size() == seen) break;
      seen = pending_.size();
    }
    if (stopping_) return;
    // foldPending locks guard_ itself, and a std::mutex cannot be locked twice by one thread. It
    // returns false when a catchUp has meanwhile taken the changes, and then nobody is told.
    lock.unlock();
    if (foldPending() && made_) made_();
    lock.lock();
  }
}

bool ReportKeeper::foldPending() {
  std::unique_lock lock(guard_);
  if (!everything_ && pending_.empty()) return false;
  const bool everything = everything_;
  const std::set<std::string> names = std::move(pending_);
  const std::vector<Upload> uploads = std::move(uploads_);
  // A moved-from container holds an unspecified value, so both are emptied explicitly.
  pending_.clear();
  uploads_.clear();
  everything_ = false;
  lock.unlock();
  {
    const std::scoped_lock model(modelGuard_);
    if (everything) {
      model_ = firstModel(folder_, options_);
      // The new model has not been given the day yet; with madeOn_ left at today, followTheDay
      // would skip it.
      madeOn_.clear();
    } else {
      for (const Upload& upload : uploads) model_.noteUpload(upload.name, upload.run, upload.earlier);
      for (const std::string& name : names) readFile(name);
    }
    // Lets go of the memory of the last file read, which clear() could keep.
    buffer_ = std::string();
  }
  makeSummary();
  return true;
}

// A file that is gone, or cannot be read, leaves the model.
void ReportKeeper::readFile(const std::string& name) {
  const std::string earlierPrefix = std::string(kEarlierFolder) + "/";
  const std::string inFolder = name.starts_with(earlierPrefix) ? name.substr(earlierPrefix.size()) : name;
  // Only score files directly in the folder or in the earlier folder pass: "earlier/CBRENAX-2.KVX"
  // is tested as "CBRENAX-2.KVX", while a name with any other slash is ignored. The model still
  // gets the full name.
  if (inFolder.empty() || inFolder.find('/') != std::string::npos || !isScoreFileName(inFolder)) return;
  unsigned owner = 0;
  if (readScoreFileBytes(folder_ / name, buffer_, owner)) {
    model_.removeFile(name);
  } else {
    model_.putFile(name, buffer_, accountName(owner));
  }
}

void ReportKeeper::makeSummary() {
  Summary made;
  {
    const std::scoped_lock model(modelGuard_);
    followTheDay();
    const ClassReport& report = model_.report();
    made.version = model_.version();
    made.figures = classFigures(report);
    made.tomorrow = tomorrowsLessonLines(report);
  }
  const std::scoped_lock lock(guard_);
  summary_ = std::move(made);
}

// The day the report prints, set again only when it changes (a change of it makes the report again).
void ReportKeeper::followTheDay() {
  // Needs modelGuard_ held, except in the constructor. It is asked at each use, since midnight can
  // pass without a file changing.
  std::string today = reportDateToday();
  if (today == madeOn_) return;
  madeOn_ = std::move(today);
  model_.setMadeOn(madeOn_);
}

}  // namespace manyfold
