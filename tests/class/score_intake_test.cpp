// The class server's intake on a real folder: where each upload of each run lands, what is kept in
// "earlier", what no lesson writes, that a refused upload or a resend writes nothing, and that two uploads
// that need a name in "earlier" at once never take the same one.
#include "class/score_intake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "class/class_files.h"
#include "harness/temporary_folder.h"

namespace {

using manyfold::ResultCode;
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

manyfold::ScoreIntake intakeOf(const std::filesystem::path& folder) {
  return {folder, {}, [](const manyfold::LessonOwner&, const std::string&) { return manyfold::Status{}; }};
}

struct Upload {
  std::string bytes;
  std::string run;
  ResultCode code;
  std::string savedName;
};

// The uploads go in order to one intake, and folderAfter is the whole folder afterwards, names and
// bytes, not just the files of interest.
struct IntakeCase {
  std::string what;
  std::vector<Upload> uploads;
  std::map<std::string, std::string> folderAfter;
};

const std::string kA = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
const std::string kB = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";
const std::string kC = "cccccccccccccccccccccccccccccccc";
const std::string kFirst = scoreFileBytes("BRENAX.1", "OPC", {3});
const std::string kFirstLater = scoreFileBytes("BRENAX.1", "OPC", {3, 9}, "10:05:00");
const std::string kSecondStudent = scoreFileBytes("BRENAX.2", "OPC", {4});
const std::string kRunAgain = scoreFileBytes("BRENAX.1", "OPC", {1}, "11:00:00");
const std::string kThirdRun = scoreFileBytes("BRENAX.1", "OPC", {2}, "12:00:00");
const std::string kOtherSection = scoreFileBytes("BRENAX.1", "XYZ", {2});
const std::string kSlash = scoreFileBytes("A/B", "OPC", {2});
constexpr auto kOk = ResultCode::Ok;

TEST(ScoreIntakeTest, EachUploadLandsUnderItsOwnHeadersNameWithoutLosingAnyRun) {
  const std::vector<IntakeCase> cases{
      {"a new file", {{kFirst, kA, kOk, "CBRENAX.KVX"}}, {{"CBRENAX.KVX", kFirst}}},
      {"the same file twice writes once",
       {{kFirst, kA, kOk, "CBRENAX.KVX"}, {kFirst, kA, kOk, "CBRENAX.KVX"}},
       {{"CBRENAX.KVX", kFirst}}},
      {"a later save of the same run replaces",
       {{kFirst, kA, kOk, "CBRENAX.KVX"}, {kFirstLater, kA, kOk, "CBRENAX.KVX"}},
       {{"CBRENAX.KVX", kFirstLater}}},
      {"a late resend of an earlier save keeps the later one",
       {{kFirstLater, kA, kOk, "CBRENAX.KVX"}, {kFirst, kA, kOk, "CBRENAX.KVX"}},
       {{"CBRENAX.KVX", kFirstLater}}},
      {"two runs with identical answers are kept apart, and each one's resend is written nowhere",
       {{kFirst, kA, kOk, "CBRENAX.KVX"},
        {kFirst, kB, kOk, "CBRENAX.KVX"},
        {kFirst, kB, kOk, "CBRENAX.KVX"},
        {kFirst, kA, kOk, "earlier/CBRENAX.KVX"}},
       {{"CBRENAX.KVX", kFirst}, {"earlier/CBRENAX.KVX", kFirst}}},
      {"a later save of another run that extends the file is another run",
       {{kFirst, kA, kOk, "CBRENAX.KVX"}, {kFirstLater, kB, kOk, "CBRENAX.KVX"}},
       {{"CBRENAX.KVX", kFirstLater}, {"earlier/CBRENAX.KVX", kFirst}}},
      {"saves without a run id are told apart by their answers alone",
       {{kFirst, "", kOk, "CBRENAX.KVX"}, {kFirstLater, "", kOk, "CBRENAX.KVX"}, {kFirst, "", kOk, "CBRENAX.KVX"}},
       {{"CBRENAX.KVX", kFirstLater}}},
      {"another student of the same file name takes the name beside it",
       {{kFirst, kA, kOk, "CBRENAX.KVX"},
        {kSecondStudent, kB, kOk, "CBRENAX-2.KVX"},
        {kSecondStudent, kB, kOk, "CBRENAX-2.KVX"}},
       {{"CBRENAX.KVX", kFirst}, {"CBRENAX-2.KVX", kSecondStudent}}},
      {"another section of the same file name is another student",
       {{kFirst, kA, kOk, "CBRENAX.KVX"}, {kOtherSection, kB, kOk, "ZBRENAX.KVX"}},
       {{"CBRENAX.KVX", kFirst}, {"ZBRENAX.KVX", kOtherSection}}},
      {"a student who starts again keeps the earlier lesson in earlier/",
       {{kFirstLater, kA, kOk, "CBRENAX.KVX"},
        {kRunAgain, kB, kOk, "CBRENAX.KVX"},
        {kFirstLater, kA, kOk, "earlier/CBRENAX.KVX"}},
       {{"CBRENAX.KVX", kRunAgain}, {"earlier/CBRENAX.KVX", kFirstLater}}},
      {"every earlier run is kept",
       {{kFirst, kA, kOk, "CBRENAX.KVX"}, {kRunAgain, kB, kOk, "CBRENAX.KVX"}, {kThirdRun, kC, kOk, "CBRENAX.KVX"}},
       {{"CBRENAX.KVX", kThirdRun}, {"earlier/CBRENAX.KVX", kFirst}, {"earlier/CBRENAX-2.KVX", kRunAgain}}},
      {"an earlier run that arrives late goes to earlier/",
       {{kRunAgain, kB, kOk, "CBRENAX.KVX"}, {kFirst, kA, kOk, "earlier/CBRENAX.KVX"}},
       {{"CBRENAX.KVX", kRunAgain}, {"earlier/CBRENAX.KVX", kFirst}}},
      {"a login with a slash is saved under a safe name", {{kSlash, kA, kOk, "CA_B.KVX"}}, {{"CA_B.KVX", kSlash}}},
      {"not a score file", {{"hello", kA, ResultCode::Refused, ""}}, {}},
      {"a score file cut short", {{kFirst.substr(0, kFirst.size() / 2), kA, ResultCode::Refused, ""}}, {}},
      {"over the limit", {{kFirst + std::string(std::size_t{1024} * 1024, '\n'), kA, ResultCode::TooLarge, ""}}, {}},
  };
  for (const IntakeCase& c : cases) {
    const manyfold::testing::TemporaryFolder folder("intake");
    manyfold::ScoreIntake intake = intakeOf(folder.path());
    for (const Upload& upload : c.uploads) {
      const manyfold::Result<manyfold::SavedUpload> saved = intake.take(upload.bytes, upload.run, "10.0.0.7");
      EXPECT_EQ(saved.code(), upload.code) << c.what << ": " << saved.message();
      if (saved) {
        EXPECT_EQ(saved->name, upload.savedName) << c.what;
      } else {
        EXPECT_FALSE(saved.message().empty()) << c.what;
      }
    }
    EXPECT_EQ(folderFiles(folder.path()), c.folderAfter) << c.what;
  }
}

// A stop during sign-in leaves what was typed; a whole sign-in comes before any item.
TEST(ScoreIntakeTest, OnlyWhatALessonCanWriteIsTaken) {
  manyfold::ItemBank bank;
  manyfold::loadItemBank(bank);
  const std::string item = manyfold::logSeed(1, bank.slot(1));
  const std::string good = scoreFileBytes("BRENAX.0", "OPC", {0}, "10:00:00", item);
  std::string lfOnly;
  for (const char character : good) {
    if (character != '\r') lfOnly += character;
  }
  std::string renamed = good;
  renamed.replace(0, 11, "XBRENAX.KVX");
  struct Case {
    std::string what;
    std::string bytes;
    std::string name;  // empty: refused, with this part in the reason
    std::string reasonPart;
  };
  const std::vector<Case> cases{
      {"a lesson's file", good, "CBRENAX.KVX", ""},
      {"LF only", lfOnly, "", "line 1 ends in LF alone"},
      {"100 lines", good.substr(0, good.size() - 4) + "\r\n", "", "100 lines"},
      {"an empty line more", good + "\r\n", "", "102 lines"},
      {"a header that names another file", renamed, "", "names the file"},
      {"items with a section not in the list", scoreFileBytes("BRENAX.0", "OP.", {0}, "10:00:00", item), "",
       "OPA to OPF"},
      {"items with an empty login", scoreFileBytes("", "OPC", {0}, "10:00:00", item), "", "1 to 8"},
      {"items with a login of 9 characters", scoreFileBytes("BRENAX.03", "OPC", {0}, "10:00:00", item), "", "1 to 8"},
      {"a stop before sign-in", scoreFileBytes("", "", {}), ".KVX", ""},
      {"a stop at an empty login", scoreFileBytes("", "", {0}), ".KVX", ""},
      {"a stop with a login of 9 characters", scoreFileBytes("BRENAX.03", "", {0}), "BRENAX.KVX", ""},
      {"a stop at a section not in the list", scoreFileBytes("BRENAX.0", "XY", {0}), "YBRENAX.KVX", ""},
      {"a stop at a section ending in a dot", scoreFileBytes("BRENAX.0", "OP.", {0}), "_BRENAX.KVX", ""},
      {"a login of a dot", scoreFileBytes(".", "", {0}), "_.KVX", ""},
  };
  for (const Case& c : cases) {
    const manyfold::testing::TemporaryFolder folder("intake");
    manyfold::ScoreIntake intake = intakeOf(folder.path());
    const manyfold::Result<manyfold::SavedUpload> saved = intake.take(c.bytes, kA, "10.0.0.7");
    if (c.name.empty()) {
      EXPECT_EQ(saved.code(), ResultCode::Refused) << c.what;
      EXPECT_NE(saved.message().find(c.reasonPart), std::string::npos) << c.what << ": " << saved.message();
      EXPECT_TRUE(folderFiles(folder.path()).empty()) << c.what;
    } else {
      ASSERT_TRUE(saved) << c.what << ": " << saved.message();
      EXPECT_EQ(saved->name, c.name) << c.what;
      EXPECT_EQ(folderFiles(folder.path()), (std::map<std::string, std::string>{{c.name, c.bytes}})) << c.what;
    }
  }
}

TEST(ScoreIntakeTest, TheGateCanRefuseAnEarlierRunAndTheRunsOfTheLogAreRemembered) {
  const manyfold::testing::TemporaryFolder folder("intake");
  int asked = 0;
  manyfold::ScoreIntake intake(folder.path(), {{"CBRENAX.KVX", kA}},
                               [&](const manyfold::LessonOwner& owner, const std::string& address) {
                                 ++asked;
                                 EXPECT_EQ(owner.loginName, "BRENAX.1");
                                 EXPECT_EQ(address, "10.0.0.7");
                                 return manyfold::Status{ResultCode::Busy, "too many runs"};
                               });
  std::ofstream(folder.path() / "CBRENAX.KVX", std::ios::binary) << kFirst;
  // The file's run is known from the log: the same run's later save extends it, another run would be earlier.
  EXPECT_EQ(intake.take(kFirstLater, kA, "10.0.0.7").code(), ResultCode::Ok);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(intake.take(kRunAgain, kB, "10.0.0.7").code(), ResultCode::Busy);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(folderFiles(folder.path()), (std::map<std::string, std::string>{{"CBRENAX.KVX", kFirstLater}}));
}

TEST(ScoreIntakeTest, AFolderThatIsNotThereIsASaveForLater) {
  const manyfold::testing::TemporaryFolder folder("intake");
  manyfold::ScoreIntake intake = intakeOf(folder.path() / "gone");
  const manyfold::Result<manyfold::SavedUpload> saved = intake.take(kFirst, kA, "10.0.0.7");
  EXPECT_EQ(saved.code(), ResultCode::NotThere);
  EXPECT_NE(saved.message().find("cannot save now"), std::string::npos) << saved.message();
}

// The gate of the intake, which it asks after it found a free name in "earlier" and before it takes it: the
// first upload from kFirstAddress is held there until an upload from kSecondAddress is asked too, so that
// two uploads racing for one name both find it free. The family's lock makes the second wait for the first
// instead; then the first is held only until the bound, the second upload's chance to come in.
class HeldGate {
 public:
  static constexpr const char* kFirstAddress = "10.0.0.21";
  static constexpr const char* kSecondAddress = "10.0.0.22";

  manyfold::Status ask(const std::string& address) {
    std::unique_lock lock(guard_);
    if (address == kFirstAddress && !firstHeld_) {
      firstHeld_ = true;
      changed_.notify_all();
      changed_.wait_for(lock, kSecondUploadsChance, [&] { return secondAsked_; });
    } else if (address == kSecondAddress) {
      secondAsked_ = true;
      changed_.notify_all();
    }
    return {};
  }

  // False when the first upload did not come to the gate within `bound`.
  bool waitForTheFirst(std::chrono::milliseconds bound) {
    std::unique_lock lock(guard_);
    return changed_.wait_for(lock, bound, [&] { return firstHeld_; });
  }

 private:
  static constexpr std::chrono::milliseconds kSecondUploadsChance{500};
  std::mutex guard_;
  std::condition_variable changed_;
  bool firstHeld_ = false;
  bool secondAsked_ = false;
};

constexpr std::chrono::milliseconds kAnswerBound{20'000};  // an upload takes milliseconds: longer is a hang

// The upload's answer; a hang of the intake ends the tests with a message instead of waiting for ever.
manyfold::Result<manyfold::SavedUpload> answerOf(std::future<manyfold::Result<manyfold::SavedUpload>>& upload,
                                                 const std::string& what) {
  if (upload.wait_for(kAnswerBound) != std::future_status::ready) {
    std::fprintf(stderr, "%s: an upload was not answered within %lld ms; the intake hangs\n", what.c_str(),
                 static_cast<long long>(kAnswerBound.count()));
    std::abort();
  }
  return upload.get();
}

struct RacingUpload {
  std::string bytes;
  std::string run;
};

struct RaceCase {
  std::string what;
  std::vector<RacingUpload> before;  // taken one after the other first
  RacingUpload first;                // held at the gate as it is about to take a name in earlier/
  RacingUpload second;               // comes in meanwhile
};

const std::string kD = "dddddddddddddddddddddddddddddddd";
const std::string kE = "eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee";

// BREN's numbered names are the usual names of BREN-2: CBREN-2.KVX is the first name in earlier/ of both
// BREN-2 and (after CBREN.KVX) of BREN, so both logins' uploads go through one lock.
TEST(ScoreIntakeTest, TwoUploadsThatNeedANameInEarlierAtOnceKeepEveryRunUnderNamesOfTheirOwn) {
  const std::vector<RaceCase> cases{
      {"two new runs of one student at once, each moving the run before it into earlier/",
       {{scoreFileBytes("BRENAX.1", "OPC", {3}, "10:00:00"), kA}},
       {scoreFileBytes("BRENAX.1", "OPC", {4}, "11:00:00"), kB},
       {scoreFileBytes("BRENAX.1", "OPC", {5}, "12:00:00"), kC}},
      {"a login and the login of its numbered name at once, each moving a run into earlier/CBREN-2.KVX",
       {{scoreFileBytes("BREN", "OPC", {3}, "10:00:00"), kA},
        {scoreFileBytes("BREN", "OPC", {4}, "11:00:00"), kB},
        {scoreFileBytes("BREN-2", "OPC", {6}, "10:00:00"), kD}},
       {scoreFileBytes("BREN", "OPC", {5}, "12:00:00"), kC},
       {scoreFileBytes("BREN-2", "OPC", {7}, "12:00:00"), kE}},
  };
  for (const RaceCase& c : cases) {
    const manyfold::testing::TemporaryFolder folder("intake");
    HeldGate gate;
    manyfold::ScoreIntake intake(
        folder.path(), {}, [&](const manyfold::LessonOwner&, const std::string& address) { return gate.ask(address); });
    std::vector<std::string> sent;
    for (const RacingUpload& upload : c.before) {
      ASSERT_TRUE(intake.take(upload.bytes, upload.run, "10.0.0.7")) << c.what;
      sent.push_back(upload.bytes);
    }
    const auto take = [&](const RacingUpload& upload, const char* address) {
      return std::async(std::launch::async,
                        [&intake, &upload, address] { return intake.take(upload.bytes, upload.run, address); });
    };
    auto first = take(c.first, HeldGate::kFirstAddress);
    const bool held = gate.waitForTheFirst(kAnswerBound);
    auto second = take(c.second, HeldGate::kSecondAddress);
    const manyfold::Result<manyfold::SavedUpload> firstSaved = answerOf(first, c.what);
    const manyfold::Result<manyfold::SavedUpload> secondSaved = answerOf(second, c.what);
    ASSERT_TRUE(held) << c.what << ": the first upload moved no run into earlier/";
    ASSERT_TRUE(firstSaved) << c.what << ": " << firstSaved.message();
    ASSERT_TRUE(secondSaved) << c.what << ": " << secondSaved.message();
    sent.push_back(c.first.bytes);
    sent.push_back(c.second.bytes);

    // Every run sent is in the folder once, whole, and nothing else is.
    const std::map<std::string, std::string> files = folderFiles(folder.path());
    std::vector<std::string> kept;
    kept.reserve(files.size());
    for (const auto& [name, bytes] : files) kept.push_back(bytes);
    std::sort(kept.begin(), kept.end());
    std::sort(sent.begin(), sent.end());
    EXPECT_TRUE(kept == sent) << c.what << ": a run is lost or replaced; the folder holds " << files.size()
                              << " files for " << sent.size() << " runs";
    // Each "saved" names a file that is there, and no name in earlier/ was given twice.
    std::set<std::string> earlierNames;
    for (const manyfold::SavedUpload* saved : {&firstSaved.value(), &secondSaved.value()}) {
      EXPECT_TRUE(files.contains(saved->name)) << c.what << ": saved as " << saved->name << ", which is not there";
      for (const std::string& name : {saved->name, saved->movedEarlier}) {
        if (!name.starts_with("earlier/")) continue;
        EXPECT_TRUE(earlierNames.insert(name).second) << c.what << ": two runs given " << name;
      }
    }
  }
}

}  // namespace
