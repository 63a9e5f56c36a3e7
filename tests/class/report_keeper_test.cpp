// The class report kept up to date: a file that comes, changes or goes (or can no longer be read) is in the
// report as the folder then stands, once the keeper is told of it.
#include "class/report_keeper.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "class/class_files.h"
#include "harness/temporary_folder.h"
#include "report/report_text.h"

namespace {

using manyfold::testing::scoreFileBytes;

void write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> logins(manyfold::ReportKeeper& keeper) {
  keeper.catchUp();
  std::vector<std::string> names;
  keeper.withReport([&names](const manyfold::ClassReport& report) {
    for (const manyfold::Student& student : report.students)
      names.emplace_back(manyfold::utf8Text(student.latest.loginName));
  });
  return names;
}

TEST(ReportKeeperTest, AFileThatComesGoesOrCannotBeReadIsInTheReportAsTheFolderStands) {
  const manyfold::testing::TemporaryFolder folder("keeper");
  write(folder.path() / "CBRENAX.KVX", scoreFileBytes("BRENAX.0", "OPC", {3}));
  manyfold::ReportKeeper keeper(folder.path(), {}, [] {});
  EXPECT_EQ(logins(keeper), std::vector<std::string>{"BRENAX.0"});

  write(folder.path() / "CABE.KVX", scoreFileBytes("ABE", "OPC", {5}));
  keeper.fileChanged("CABE.KVX");
  EXPECT_EQ(logins(keeper), (std::vector<std::string>{"ABE", "BRENAX.0"})) << "a file that came";

  std::filesystem::remove(folder.path() / "CBRENAX.KVX");
  keeper.fileChanged("CBRENAX.KVX");
  EXPECT_EQ(logins(keeper), std::vector<std::string>{"ABE"}) << "a file taken out of the folder";

  if (::geteuid() != 0) {  // root reads a file of any mode
    ::chmod((folder.path() / "CABE.KVX").c_str(), 0);
    keeper.fileChanged("CABE.KVX");
    EXPECT_TRUE(logins(keeper).empty()) << "a file that can no longer be read";
  }
}

}  // namespace
