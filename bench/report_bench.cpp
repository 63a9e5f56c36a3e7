// The class report over folders of score files on disk. Reading and folding 1,000 files (a dozen made-up
// lessons, each saved under many names), the whole report of them; the class model's cost per file that
// comes in (at 300 students of 3 lessons each and at 5,000 files), and of the report it then makes; then the
// real manyfold-report over 1,000, 20,000 and 100,000 files of as many students, timed against a `cat` of the
// same files in the same run, with the report's peak memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness/made_up_class.h"
#include "harness/temporary_folder.h"
#include "made_up_folder.h"
#include "report/class_folder.h"
#include "report/class_model.h"
#include "report/class_report.h"
#include "report/html_page.h"
#include "report/terminal_report.h"

namespace manyfold {
namespace {

constexpr int kFiles = 1000;

// The folder, written once for all the benchmarks of a run and removed at its end.
class ThousandFiles {
 public:
  ThousandFiles() {
    const auto lessons = script::scoreFilesOf(script::madeUpClass(12, 1000));
    int number = 0;
    while (number < kFiles) {
      for (const auto& [name, bytes] : lessons) {
        if (number == kFiles) break;
        std::ofstream(folder_.path() / (std::to_string(number++) + name), std::ios::binary) << bytes;
      }
    }
    loadItemBank(bank_);
  }
  const std::filesystem::path& path() const { return folder_.path(); }
  const ItemBank& bank() const { return bank_; }

 private:
  testing::TemporaryFolder folder_{"manyfold-bench"};
  ItemBank bank_;
};

ThousandFiles& thousandFiles() {
  static ThousandFiles files;
  return files;
}

void readFolderOfThousandFiles(benchmark::State& state) {
  ThousandFiles& files = thousandFiles();
  for (auto _ : state) {
    const ReadResult<ClassFolder> folder = readClassFolder(files.path(), files.bank());
    if (!folder.value || folder.value->filesRead != kFiles) state.SkipWithError("not every file was read");
    benchmark::DoNotOptimize(folder.value);
  }
}
BENCHMARK(readFolderOfThousandFiles)->Unit(benchmark::kMillisecond);

void wholeReportOfThousandFiles(benchmark::State& state) {
  ThousandFiles& files = thousandFiles();
  for (auto _ : state) {
    ReadResult<ClassFolder> folder = readClassFolder(files.path(), files.bank());
    const ClassReport report = classReport(std::move(*folder.value), files.path().string());
    const std::string text = terminalReport(report, 100);
    const std::string page = htmlPage(report);
    benchmark::DoNotOptimize(text.size() + page.size());
  }
}
BENCHMARK(wholeReportOfThousandFiles)->Unit(benchmark::kMillisecond);

// A class model of `students` students with `lessons` lessons each (the files of one student are other
// made-up lessons under their login).
ClassModel modelOf(int students, int lessons, const std::vector<std::pair<std::string, std::string>>& made) {
  ClassModel model("class");
  for (int student = 0; student < students; ++student) {
    for (int lesson = 0; lesson < lessons; ++lesson) {
      const auto& [from, bytes] = made[static_cast<std::size_t>(student + 7 * lesson) % made.size()];
      model.putFile(std::to_string(student) + "-" + std::to_string(lesson) + ".KVX",
                    bench::asStudent(bytes, from, bench::studentLogin(student)));
    }
  }
  return model;
}

// One file comes in (a student's file replaced by another lesson), and the live view asks what changed.
void classModelUpdate(benchmark::State& state) {
  const int students = static_cast<int>(state.range(0));
  const int lessons = static_cast<int>(state.range(1));
  const auto made = bench::madeUpLessons();
  ClassModel model = modelOf(students, lessons, made);
  std::uint64_t seen = model.version();
  int turn = 0;
  for (auto _ : state) {
    const int student = turn % students;
    const auto& [from, bytes] = made[static_cast<std::size_t>(++turn) % made.size()];
    model.putFile(std::to_string(student) + "-0.KVX", bench::asStudent(bytes, from, bench::studentLogin(student)));
    const ClassModel::Changes changes = model.changesSince(seen);
    seen = changes.version;
    benchmark::DoNotOptimize(changes.changed.size());
  }
  state.counters["files"] = students * lessons;
}
BENCHMARK(classModelUpdate)->Args({300, 3})->Args({5000, 1})->Unit(benchmark::kMicrosecond);

// The whole report, made again after a file came in: what a teacher opening the report page costs.
void classModelReportAfterAnUpdate(benchmark::State& state) {
  const int students = static_cast<int>(state.range(0));
  const int lessons = static_cast<int>(state.range(1));
  const auto made = bench::madeUpLessons();
  ClassModel model = modelOf(students, lessons, made);
  int turn = 0;
  for (auto _ : state) {
    const auto& [from, bytes] = made[static_cast<std::size_t>(++turn) % made.size()];
    model.putFile("0-0.KVX", bench::asStudent(bytes, from, bench::studentLogin(0)));
    benchmark::DoNotOptimize(model.report().students.size());
  }
  state.counters["files"] = students * lessons;
}
BENCHMARK(classModelReportAfterAnUpdate)->Args({300, 3})->Args({5000, 1})->Unit(benchmark::kMillisecond);

struct ChildRun {
  double seconds = 0;
  long peakKilobytes = 0;
  int status = -1;
};

// Runs the command with its output thrown away; its wall time and peak resident memory.
ChildRun run(const std::vector<std::string>& command, const std::filesystem::path& folder) {
  std::vector<char*> arguments;
  arguments.reserve(command.size() + 1);
  for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  ChildRun result;
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawnp(&child, arguments[0], &actions, nullptr, arguments.data(), environ) == 0) {
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.peakKilobytes = usage.ru_maxrss;
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  return result;
}

// The report's time is the row's time; cat's time, the ratio and the report's peak memory are its counters.
// Both read the files from the page cache: a first cat reads them in.
void reportAgainstCatOfTheSameFiles(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  testing::TemporaryFolder scratch{"manyfold-bench-class"};
  bench::writeClass(scratch.path(), count);
  const std::vector<std::string> cat = {"find", ".", "-maxdepth", "1", "-name", "*.KVX", "-exec", "cat", "{}", "+"};
  run(cat, scratch.path());
  for (auto _ : state) {
    const ChildRun catRun = run(cat, scratch.path());
    const ChildRun report = run({MANYFOLD_REPORT_PROGRAM, "."}, scratch.path());
    if (report.status != 0) state.SkipWithError("the report did not read every file");
    state.SetIterationTime(report.seconds);
    state.counters["cat_ms"] = catRun.seconds * 1000;
    state.counters["x_cat"] = report.seconds / catRun.seconds;
    state.counters["peak_MB"] = static_cast<double>(report.peakKilobytes) / 1024;
  }
}
BENCHMARK(reportAgainstCatOfTheSameFiles)
    ->Arg(1000)
    ->Arg(20000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace manyfold
