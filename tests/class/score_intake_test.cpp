// The class server's intake on a real folder: where each upload lands, what is kept in "earlier", and that
// a refused upload or a resend writes nothing.
#include "class/score_intake.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "class/class_files.h"
#include "harness/temporary_folder.h"

namespace {

using manyfold::testing::scoreFileBytes;

// Every file under the folder, by its path relative to it, with its bytes.
std::map<std::string, std::string> folderFiles(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // Folders are skipped, so an empty earlier folder would not show in the result.
    if (!entry.is_regular_file()) continue;
    std::ifstream file(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    files[std::filesystem::relative(entry.path(), folder).string()] = bytes.str();
  }
  return files;
}

// One upload and the answer it must get. savedName is relative to the class folder, with earlier/
// in front when the file went there, and empty when the upload is refused.
struct Upload {
  std::string bytes;
  int status;
  std::string savedName;
};

// The uploads go in order to one intake, and folderAfter is the whole folder afterwards, names and
// bytes, not just the files of interest.
struct IntakeCase {
  std::string what;
  std::vector<Upload> uploads;
  std::map<std::string, std::string> folderAfter;
};

const std::string kFirst = scoreFileBytes("BRENAX.1", "OPC", {3});
// Begins with the same score as kFirst and adds another, so it is a later save of the same run.
const std::string kFirstLater = scoreFileBytes("BRENAX.1", "OPC", {3, 9}, "10:05:00");
// Differs from kFirst in the last character of the login, which does not show in the file name:
// both lead to CBRENAX.KVX.
const std::string kSecondStudent = scoreFileBytes("BRENAX.2", "OPC", {4});
// The same student as kFirst, but with a different first score, so it cannot continue that run and
// counts as a new one. kThirdRun is another in the same way.
const std::string kRunAgain = scoreFileBytes("BRENAX.1", "OPC", {1}, "11:00:00");
const std::string kThirdRun = scoreFileBytes("BRENAX.1", "OPC", {2}, "12:00:00");
const std::string kOtherSection = scoreFileBytes("BRENAX.1", "XYZ", {2});
const std::string kSlash = scoreFileBytes("A/B", "OPC", {2});

TEST(ScoreIntakeTest, EachUploadLandsUnderItsOwnHeadersNameWithoutLosingAnyLesson) {
  // The hard cases depend on order. With kFirstLater, kRunAgain and kFirstLater again, the second
  // upload moves the first file to earlier/CBRENAX.KVX, and the third is recognised there and
  // answered with that name, without a second copy. When kRunAgain comes before kFirst, the older
  // run goes straight to earlier/ and the newer one stays in place.
  const std::vector<IntakeCase> cases{
      {"a new file", {{kFirst, 200, "CBRENAX.KVX"}}, {{"CBRENAX.KVX", kFirst}}},
      {"the same file twice writes once",
       {{kFirst, 200, "CBRENAX.KVX"}, {kFirst, 200, "CBRENAX.KVX"}},
       {{"CBRENAX.KVX", kFirst}}},
      {"a later save of the same run replaces",
       {{kFirst, 200, "CBRENAX.KVX"}, {kFirstLater, 200, "CBRENAX.KVX"}},
       {{"CBRENAX.KVX", kFirstLater}}},
      {"a late resend of an earlier save keeps the later one",
       {{kFirstLater, 200, "CBRENAX.KVX"}, {kFirst, 200, "CBRENAX.KVX"}},
       {{"CBRENAX.KVX", kFirstLater}}},
      {"another student of the same file name takes the name beside it",
       {{kFirst, 200, "CBRENAX.KVX"}, {kSecondStudent, 200, "CBRENAX-2.KVX"}, {kSecondStudent, 200, "CBRENAX-2.KVX"}},
       {{"CBRENAX.KVX", kFirst}, {"CBRENAX-2.KVX", kSecondStudent}}},
      {"another section of the same file name is another student",
       {{kFirst, 200, "CBRENAX.KVX"}, {kOtherSection, 200, "ZBRENAX.KVX"}},
       {{"CBRENAX.KVX", kFirst}, {"ZBRENAX.KVX", kOtherSection}}},
      {"a student who starts again keeps the earlier lesson in earlier/",
       {{kFirstLater, 200, "CBRENAX.KVX"}, {kRunAgain, 200, "CBRENAX.KVX"}, {kFirstLater, 200, "earlier/CBRENAX.KVX"}},
       {{"CBRENAX.KVX", kRunAgain}, {"earlier/CBRENAX.KVX", kFirstLater}}},
      {"every earlier run is kept",
       {{kFirst, 200, "CBRENAX.KVX"}, {kRunAgain, 200, "CBRENAX.KVX"}, {kThirdRun, 200, "CBRENAX.KVX"}},
       {{"CBRENAX.KVX", kThirdRun}, {"earlier/CBRENAX.KVX", kFirst}, {"earlier/CBRENAX-2.KVX", kRunAgain}}},
      {"an earlier run that arrives late goes to earlier/",
       {{kRunAgain, 200, "CBRENAX.KVX"}, {kFirst, 200, "earlier/CBRENAX.KVX"}},
       {{"CBRENAX.KVX", kRunAgain}, {"earlier/CBRENAX.KVX", kFirst}}},
      {"a login with a slash is saved under a safe name", {{kSlash, 200, "CA_B.KVX"}}, {{"CA_B.KVX", kSlash}}},
      {"not a score file", {{"hello", 400, ""}}, {}},
      {"a score file cut short", {{kFirst.substr(0, kFirst.size() / 2), 400, ""}}, {}},
      {"over the limit", {{kFirst + std::string(std::size_t{1024} * 1024, '\n'), 413, ""}}, {}},
      {"a file where no one signed in", {{scoreFileBytes("", "", {}), 400, ""}}, {}},
  };
  for (const IntakeCase& c : cases) {
    // Made inside the loop, so each case begins with an empty folder and an intake that has taken
    // nothing.
    const manyfold::testing::TemporaryFolder folder("intake");
    manyfold::ScoreIntake intake(folder.path());
    for (const Upload& upload : c.uploads) {
      const manyfold::IntakeResult result = intake.take(upload.bytes);
      EXPECT_EQ(result.status, upload.status) << c.what << ": " << result.problem;
      EXPECT_EQ(result.savedName, upload.savedName) << c.what;
      // A refusal must also say why.
      if (upload.status != 200) {
        EXPECT_FALSE(result.problem.empty()) << c.what;
      }
    }
    // The maps must be equal, so a leftover file under any other name fails the case as surely as
    // a missing one.
    EXPECT_EQ(folderFiles(folder.path()), c.folderAfter) << c.what;
  }
}

// The folder "gone" is never created, so a good file has nowhere to go. The answer is 507, a
// server-side status, and not the 400 given for bad contents: the file itself is not at fault and
// can be sent again.
TEST(ScoreIntakeTest, AFolderThatCannotBeWrittenIsASaveForLater) {
  const manyfold::testing::TemporaryFolder folder("intake");
  manyfold::ScoreIntake intake(folder.path() / "gone");
  const manyfold::IntakeResult result = intake.take(kFirst);
  EXPECT_EQ(result.status, 507);
  EXPECT_NE(result.problem.find("cannot save now"), std::string::npos) << result.problem;
}

}  // namespace
