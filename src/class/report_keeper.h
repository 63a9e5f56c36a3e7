#pragma once
// The class report kept up to date in the background: the folder's watch (and the intake, at once) tells of
// each changed file, a thread of its own reads it into the class model (report/class_model.h) and, once the
// changes have settled for a moment, makes the class's figures and tomorrow's lesson again and tells whoever
// waits for them (the teacher's event streams). No request waits for a file to be folded, and the folder is
// read whole only at the start and when the watch lost track of it.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "class/folder_watch.h"
#include "report/class_model.h"

namespace manyfold {

class ReportKeeper {
 public:
  // Reads the folder and makes the first figures before it returns; `made` is called (on the keeper's
  // thread) after each change folded in since.
  ReportKeeper(std::filesystem::path folder, ReportOptions options, std::function<void()> made);
  ~ReportKeeper();
  ReportKeeper(const ReportKeeper&) = delete;
  ReportKeeper& operator=(const ReportKeeper&) = delete;

  // The file `name` ("CBRENAX.KVX", "earlier/CBRENAX-2.KVX") changed.
  void fileChanged(const std::string& name);
  // An upload saved the file `name` as the upload log tells it (with `earlier`, the run it replaced moved
  // there): the run goes with the file, as a reading of the log would give it.
  void fileUploaded(const std::string& name, const LessonRun& run, const std::string& earlier);

  // What the teacher's page shows of the report above the students, as the last change left it.
  struct Summary {
    unsigned long long version = 0;  // grows with each change folded in
    std::vector<std::string> figures;
    std::vector<std::string> tomorrow;
  };
  Summary summary() const;

  // The changes told so far folded in now, on the caller's thread, for a page that must show them.
  void catchUp();
  // Runs `use` with the report as the folder stands now (made first, when a change came since).
  void withReport(const std::function<void(const ClassReport&)>& use);

  const SectionNames& sectionNames() const { return sectionNames_; }

  // How long changes settle before they are folded in, and how long a stream of them may put that off.
  static constexpr std::chrono::milliseconds kSettle{150};
  static constexpr std::chrono::milliseconds kLongestDelay{1000};

 private:
  void work();
  // Folds in what is pending and makes the summary again; false when nothing was pending.
  bool foldPending();
  void readFile(const std::string& name);
  void makeSummary();
  void followTheDay();

  std::filesystem::path folder_;
  ReportOptions options_;
  SectionNames sectionNames_;
  std::function<void()> made_;
  std::mutex modelGuard_;  // the model, which one thread at a time may use
  ClassModel model_;
  std::string buffer_;
  mutable std::mutex guard_;
  std::condition_variable changed_;
  std::set<std::string> pending_;
  struct Upload {
    std::string name;
    LessonRun run;
    std::string earlier;
  };
  std::vector<Upload> uploads_;  // told before their files, in the order they came
  std::string madeOn_;
  bool everything_ = false;
  bool stopping_ = false;
  Summary summary_;
  std::thread worker_;
  std::unique_ptr<FolderWatch> watch_;  // last: its thread calls into everything above
};

// The class's figures in a few words each: "29 students in the folder", "3 need help", "first try right: ...".
std::vector<std::string> classFigures(const ClassReport& report);
// Tomorrow's lesson in a few lines, as the report writes it.
std::vector<std::string> tomorrowsLessonLines(const ClassReport& report);

}  // namespace manyfold
