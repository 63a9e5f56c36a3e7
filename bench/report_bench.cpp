// The class report over a folder of 1,000 score files on disk (a dozen made-up lessons, each saved under
// many names): reading and parsing them, and the whole report with its tables and page.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "harness/made_up_class.h"
#include "harness/temporary_folder.h"
#include "report/class_folder.h"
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
    if (!folder.value || folder.value->files.size() != kFiles) state.SkipWithError("not every file was read");
    benchmark::DoNotOptimize(folder.value);
  }
}
BENCHMARK(readFolderOfThousandFiles)->Unit(benchmark::kMillisecond);

void wholeReportOfThousandFiles(benchmark::State& state) {
  ThousandFiles& files = thousandFiles();
  for (auto _ : state) {
    const ReadResult<ClassFolder> folder = readClassFolder(files.path(), files.bank());
    const ClassReport report = classReport(*folder.value, files.path().string());
    const std::string text = terminalReport(report, 100);
    const std::string page = htmlPage(report);
    benchmark::DoNotOptimize(text.size() + page.size());
  }
}
BENCHMARK(wholeReportOfThousandFiles)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace manyfold
