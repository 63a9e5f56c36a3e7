// The real manyfold-class taking one upload over HTTP on 127.0.0.1 while one system call on its class folder
// fails, each call in turn (strace attached to the running server, its fault injection): the answer is 200
// only when the file is whole under the name it gives, flushed before it took that name and its folder
// after; any other answer is one the page and the native sender send again; another student's file is
// never lost or changed, nor the student's own earlier lesson; and the same upload sent again once the
// folder works is saved whole.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "class/class_files.h"
#include "class/class_server_process.h"
#include "harness/temporary_folder.h"
#include "support/command_output.h"
#include "support/traced_run.h"

namespace manyfold {
namespace {

namespace fs = std::filesystem;
using testing::contentsOf;
using testing::InjectedFailure;

constexpr const char* kFolderCalls = "openat,write,fchmod,fsync,close,rename,renameat,renameat2,link,linkat,mkdir";
const std::string kRun(32, 'b');
const std::string kOtherRun(32, 'c');

// strace attached to every thread of a running program, tracing `kFolderCalls`, until it is ended.
class AttachedTrace {
 public:
  AttachedTrace(pid_t program, const fs::path& trace, const std::optional<InjectedFailure>& failure) {
    std::vector<std::string> words = {"strace", "-f",           "-qq", "-y",
                                      "-o",     trace.string(), "-e",  std::string("trace=") + kFolderCalls};
    if (failure) {
      words.push_back("-e");
      words.push_back("inject=" + failure->call + ":error=" + failure->error +
                      ":when=" + std::to_string(failure->invocation) + (failure->onward ? "+" : ""));
    }
    words.push_back("-p");
    words.push_back(std::to_string(program));
    pid_ = ::fork();
    if (pid_ == 0) {
      std::vector<char*> argv;
      argv.reserve(words.size() + 1);
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      ::execvp("strace", argv.data());
      ::_exit(127);
    }
    waitUntilEveryThreadIsTraced(program);
  }
  AttachedTrace(const AttachedTrace&) = delete;
  AttachedTrace& operator=(const AttachedTrace&) = delete;
  ~AttachedTrace() { detach(); }

  // strace lets the program go on untraced and ends.
  void detach() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGINT);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  static void waitUntilEveryThreadIsTraced(pid_t program) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      bool every = true;
      for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(program) + "/task")) {
        const std::string status = contentsOf(task.path() / "status");
        if (status.find("TracerPid:\t0\n") != std::string::npos) every = false;
      }
      if (every) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  pid_t pid_ = -1;
};

// The lines of a trace, each "THREAD CALL(...) = RESULT".
std::vector<std::string> linesOf(const fs::path& trace) {
  std::vector<std::string> lines;
  std::istringstream text(contentsOf(trace));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

// The calls of the trace on the class folder, each as strace counts it for a failure injected there: the
// number of that call in its own thread.
std::vector<InjectedFailure> folderCallsOf(const std::vector<std::string>& lines, const fs::path& folder) {
  std::map<std::pair<std::string, std::string>, int> counted;
  std::vector<InjectedFailure> calls;
  const std::regex call(R"(^(\d+) +(\w+)\()");
  for (const std::string& line : lines) {
    std::smatch found;
    if (!std::regex_search(line, found, call)) continue;
    const int number = ++counted[{found[1], found[2]}];
    if (line.find(folder.string()) == std::string::npos) continue;
    calls.push_back({found[2], number, found[2] == "write" ? "ENOSPC" : "EIO"});
  }
  return calls;
}

// Whether the trace shows `name` (relative to the folder) outliving a power cut: the file that took the
// name was flushed before it did, and the name's folder was flushed after.
bool flushedIntoPlace(const std::vector<std::string>& lines, const fs::path& folder, const std::string& name) {
  const fs::path target = folder / name;
  const std::regex placing(R"re( (rename|renameat2?|linkat?)\(.*"([^"]*)".*"([^"]*)"[^"]*\) += 0)re");
  for (std::size_t at = 0; at < lines.size(); ++at) {
    std::smatch found;
    if (!std::regex_search(lines[at], found, placing)) continue;
    const std::string to = found[3];
    if (to != target.string()) continue;
    const std::string from = fs::path(found[2].str()).filename().string();
    bool fileFlushed = false;
    for (std::size_t before = 0; before < at; ++before) {
      const std::string& line = lines[before];
      if (line.find(" fsync(") != std::string::npos && line.find("/" + from + ">") != std::string::npos &&
          line.ends_with("= 0")) {
        fileFlushed = true;
      }
    }
    for (std::size_t after = at + 1; after < lines.size() && fileFlushed; ++after) {
      const std::string& line = lines[after];
      if (line.find(" fsync(") != std::string::npos &&
          line.find("<" + target.parent_path().string() + ">") != std::string::npos && line.ends_with("= 0")) {
        return true;
      }
    }
  }
  return false;
}

// Every score file of the folder and of its subfolders (not the server's lock and log), by its name there,
// with its bytes.
std::map<std::string, std::string> filesOf(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().extension() == ".KVX") {
      files[fs::relative(entry.path(), folder).string()] = contentsOf(entry.path());
    }
  }
  return files;
}

bool holds(const std::map<std::string, std::string>& files, const std::string& bytes) {
  return std::ranges::any_of(files, [&](const auto& file) { return file.second == bytes; });
}

// The server's answer to an upload; status 0 when there was none (the connection cut).
struct Answer {
  int status = 0;
  std::string body;
};

// What the page takes from an answer: the name saved, only from a 200 that names one.
std::optional<std::string> savedName(const Answer& answer) {
  if (answer.status != 200) return std::nullopt;
  std::smatch found;
  if (!std::regex_search(answer.body, found, std::regex(R"re("saved" *: *"([^"]+)")re"))) return std::nullopt;
  return found[1].str();
}

struct Upload {
  const char* what;
  std::map<std::string, std::string> before;  // the folder's files before the upload
  std::string bytes;
  std::string run;
  std::string earlierOwn;  // the student's own earlier file, kept unless the upload extends it
  bool extendsEarlierOwn = false;
  std::size_t files = 0;     // the folder's files after it, "earlier/" included
  std::string movedEarlier;  // where the student's earlier run goes, if anywhere
};

class ClassIntakeFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = testing::whyNoTracing()) GTEST_SKIP() << *why;
    // strace attaches to a server it did not start: Yama allows that to an account without CAP_SYS_PTRACE
    // only at its scope 0.
    const std::string scope = contentsOf("/proc/sys/kernel/yama/ptrace_scope");
    if (::geteuid() != 0 && !scope.empty() && scope[0] != '0') {
      GTEST_SKIP() << "strace may not attach to the class server here (kernel.yama.ptrace_scope is " << scope[0] << ")";
    }
  }

  struct Outcome {
    Answer answer;
    std::vector<std::string> trace;
  };

  // A fresh class folder as the upload finds it, a fresh server, and the upload, traced from its start.
  Outcome uploadTraced(const Upload& upload, const std::optional<InjectedFailure>& failure) {
    fs::remove_all(scratch.path() / "class");
    fs::create_directories(folder);
    for (const auto& [name, bytes] : upload.before) std::ofstream(folder / name, std::ios::binary) << bytes;
    server.emplace(MANYFOLD_CLASS_PROGRAM, folder);
    const fs::path trace = scratch.path() / "trace";
    Outcome outcome;
    {
      AttachedTrace traced(server->pid(), trace, failure);
      outcome.answer = send(upload);
    }
    outcome.trace = linesOf(trace);
    return outcome;
  }

  Answer send(const Upload& upload) {
    httplib::Client client("127.0.0.1", server->port());
    client.set_read_timeout(20, 0);
    const httplib::Result answer =
        client.Post("/api/scores", {{"X-Manyfold-Run", upload.run}}, upload.bytes, "application/octet-stream");
    if (!answer) return {};
    return {answer->status, answer->body};
  }

  // What must hold of the folder whatever the answer: the other students' files as they were, the student's
  // earlier lesson kept (or, by a save of the same run, the new file that extends it), and a named save whole.
  void expectNothingLost(const Upload& upload, const std::optional<std::string>& saved, const std::string& what) {
    const std::map<std::string, std::string> now = filesOf(folder);
    for (const auto& [name, bytes] : upload.before) {
      if (bytes == upload.earlierOwn) continue;
      EXPECT_TRUE(now.contains(name) && now.at(name) == bytes) << what << ": another student's " << name;
    }
    if (!upload.earlierOwn.empty()) {
      EXPECT_TRUE(holds(now, upload.earlierOwn) || (upload.extendsEarlierOwn && holds(now, upload.bytes)))
          << what << ": the student's earlier lesson is lost";
    }
    if (saved) {
      EXPECT_TRUE(now.contains(*saved) && now.at(*saved) == upload.bytes) << what << ": said saved as " << *saved;
    }
  }

  testing::TemporaryFolder scratch{"manyfold-intake-faults"};
  const fs::path folder = scratch.path() / "class";
  std::optional<testing::ClassServerProcess> server;
};

TEST_F(ClassIntakeFaultsTest, WhicheverCallOnTheFolderFailsTheServerSaysSavedOnlyOfAWholeFlushedFile) {
  using testing::scoreFileBytes;
  const std::string anna = scoreFileBytes("ANNA", "OPA", {12});
  const std::string boFirst = scoreFileBytes("BO", "OPA", {10});
  const std::string boLater = scoreFileBytes("BO", "OPA", {10, 14}, "10:05:00");
  const std::string boAgain = scoreFileBytes("BO", "OPA", {3}, "11:00:00");
  const std::string annaName = "AANNA.KVX";
  const std::string boName = "ABO.KVX";
  const Upload uploads[] = {
      {"a first upload beside another student's file", {{annaName, anna}}, boFirst, kRun, "", false, 2, ""},
      {"a later save of the same run", {{annaName, anna}, {boName, boFirst}}, boLater, kRun, boFirst, true, 2, ""},
      {"another run of the same student",
       {{annaName, anna}, {boName, boLater}},
       boAgain,
       kOtherRun,
       boLater,
       false,
       3,
       "earlier/" + boName},
  };
  int runs = 0;
  for (const Upload& upload : uploads) {
    const Outcome clean = uploadTraced(upload, std::nullopt);
    const std::optional<std::string> cleanName = savedName(clean.answer);
    ASSERT_TRUE(cleanName) << upload.what << ": " << clean.answer.status << " " << clean.answer.body;
    expectNothingLost(upload, cleanName, upload.what);
    EXPECT_EQ(*cleanName, boName) << upload.what;
    EXPECT_EQ(filesOf(folder).size(), upload.files) << upload.what;
    EXPECT_TRUE(flushedIntoPlace(clean.trace, folder, *cleanName)) << upload.what << ": " << *cleanName;
    if (!upload.movedEarlier.empty()) {
      EXPECT_EQ(contentsOf(folder / upload.movedEarlier), upload.earlierOwn) << upload.what;
      EXPECT_TRUE(flushedIntoPlace(clean.trace, folder, upload.movedEarlier)) << upload.what;
    }
    const std::vector<InjectedFailure> failures = folderCallsOf(clean.trace, folder);
    ASSERT_GT(failures.size(), 4u) << upload.what;

    for (const InjectedFailure& failure : failures) {
      const std::string what = std::string(upload.what) + ", " + failure.call + " number " +
                               std::to_string(failure.invocation) + " fails with " + failure.error;
      const Outcome run = uploadTraced(upload, failure);
      ++runs;
      // The call failed as meant: the harness itself is held to its word.
      EXPECT_TRUE(std::any_of(run.trace.begin(), run.trace.end(),
                              [&](const std::string& line) {
                                return line.find("(INJECTED)") != std::string::npos &&
                                       line.find(folder.string()) != std::string::npos;
                              }))
          << what << ": no call on the folder failed";
      const std::optional<std::string> saved = savedName(run.answer);

      if (run.answer.status != 0 && !saved) {
        EXPECT_GE(run.answer.status, 500)
            << what << ": an answer the page would not send again: " << run.answer.status << " " << run.answer.body;
        if (failure.error == "ENOSPC") {
          EXPECT_EQ(run.answer.status, 507) << what << ": a full folder is not told";
        }
      }
      if (saved) {
        EXPECT_TRUE(flushedIntoPlace(run.trace, folder, *saved)) << what << ": 200 for a file not flushed";
      }
      expectNothingLost(upload, saved, what);

      // The folder works again: the page's next try.
      const std::optional<std::string> again = savedName(send(upload));
      EXPECT_TRUE(again) << what << ": the upload sent again is not saved";
      expectNothingLost(upload, again, what + ", then sent again");
      server.reset();
    }
  }
  EXPECT_GT(runs, 15);
}

// A page that kept an early save of a run and sends it again late, after a later save of that run and after
// the student's next run took the file's name: the late file changes nothing, in the folder or in
// "earlier/".
TEST(ClassIntakeResendTest, ALateResendOfAnEarlierSaveChangesNothing) {
  using testing::scoreFileBytes;
  testing::TemporaryFolder scratch{"manyfold-intake-resend"};
  const fs::path folder = scratch.path() / "class";
  fs::create_directories(folder);
  testing::ClassServerProcess server(MANYFOLD_CLASS_PROGRAM, folder);
  httplib::Client client("127.0.0.1", server.port());
  client.set_read_timeout(20, 0);
  const auto send = [&](const std::string& bytes, const std::string& run) {
    const httplib::Result answer =
        client.Post("/api/scores", {{"X-Manyfold-Run", run}}, bytes, "application/octet-stream");
    return answer ? answer->status : 0;
  };
  const std::string firstSave = scoreFileBytes("BO", "OPA", {10});
  const std::string laterSave = scoreFileBytes("BO", "OPA", {10, 14}, "10:05:00");
  const std::string nextRun = scoreFileBytes("BO", "OPA", {3}, "11:00:00");
  ASSERT_EQ(send(firstSave, kRun), 200);
  ASSERT_EQ(send(laterSave, kRun), 200);
  ASSERT_EQ(send(nextRun, kOtherRun), 200);
  const std::map<std::string, std::string> before = filesOf(folder);
  ASSERT_EQ(before.at("ABO.KVX"), nextRun);
  ASSERT_TRUE(holds(before, laterSave));

  EXPECT_EQ(send(firstSave, kRun), 200);
  EXPECT_EQ(filesOf(folder), before);
}

}  // namespace
}  // namespace manyfold
