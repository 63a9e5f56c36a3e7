// The teacher's room at school scale, on the real manyfold-class: a class folder of 300 students with 3
// lessons each and one of 5,000 files, the teacher's page's event stream open, and one new student's file
// uploaded at a time: how long until the teacher's page is told of it (its figures count the new student),
// and the server's CPU time per update (the upload, the folding of the file into the class model, the
// class's figures and tomorrow's lesson made again, the event), beside the folder's size.
// Usage: manyfold_bench_room CLASS_PROGRAM
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "class/class_server_process.h"
#include "harness/temporary_folder.h"
#include "made_up_folder.h"

namespace {

using Clock = std::chrono::steady_clock;
using manyfold::testing::ClassServerProcess;
using manyfold::testing::TemporaryFolder;

constexpr int kUpdates = 20;
constexpr auto kLongestWait = std::chrono::seconds(10);

// The server's CPU time so far (user and system), from /proc.
double cpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  long long user = 0;
  long long system = 0;
  for (int index = 3; fields >> field; ++index) {
    if (index == 14) user = std::stoll(field);
    if (index == 15) {
      system = std::stoll(field);
      break;
    }
  }
  return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The teacher's event stream on a thread of its own: the number of students its figures last counted, and
// when that came.
class TeacherStream {
 public:
  TeacherStream(int port, const std::string& key) : client_("127.0.0.1", port) {
    client_.set_read_timeout(60, 0);
    thread_ = std::thread([this, key] {
      client_.Get("/teacher/events?key=" + key, [this](const char* data, std::size_t length) {
        take(std::string_view(data, length));
        return !stopping_;
      });
    });
  }
  ~TeacherStream() {
    stopping_ = true;
    client_.stop();
    thread_.join();
  }

  // The number of students the figures count, once they have come.
  int students() {
    std::unique_lock lock(guard_);
    changed_.wait_for(lock, kLongestWait, [&] { return students_ >= 0; });
    return students_;
  }

  // Waits until the figures count `students`; when that came, or nothing after kLongestWait.
  std::optional<Clock::time_point> waitForStudents(int students) {
    std::unique_lock lock(guard_);
    if (!changed_.wait_for(lock, kLongestWait, [&] { return students_ >= students; })) return std::nullopt;
    return countedAt_;
  }

 private:
  void take(std::string_view data) {
    static const std::regex kStudents(R"re("figures":\["([0-9]+) students? in the folder")re");
    const std::scoped_lock lock(guard_);
    pending_.append(data);
    for (std::size_t end = pending_.find("\n\n"); end != std::string::npos; end = pending_.find("\n\n")) {
      const std::string event = pending_.substr(0, end);
      pending_.erase(0, end + 2);
      std::smatch found;
      if (!std::regex_search(event, found, kStudents)) continue;
      students_ = std::stoi(found[1]);
      countedAt_ = Clock::now();
    }
    changed_.notify_all();
  }

  httplib::Client client_;
  std::atomic<bool> stopping_{false};
  std::mutex guard_;
  std::condition_variable changed_;
  std::string pending_;
  int students_ = -1;
  Clock::time_point countedAt_;
  std::thread thread_;
};

// A folder of `students` students with `lessons` lessons each (made-up lessons of one class section, so
// that they are one student's), the earlier ones named apart.
void writeFolder(const std::filesystem::path& folder, int students, int lessons) {
  const auto made = manyfold::bench::madeUpLessons();
  std::map<std::string, std::vector<std::size_t>> bySection;
  for (std::size_t index = 0; index < made.size(); ++index) {
    const auto& [from, bytes] = made[index];
    bySection[bytes.substr(bytes.find(from) + from.size(), 3)].push_back(index);
  }
  std::vector<std::vector<std::size_t>> sections;
  for (auto& [section, indices] : bySection) {
    if (static_cast<int>(indices.size()) >= lessons) sections.push_back(std::move(indices));
  }
  for (int student = 0; student < students; ++student) {
    const std::vector<std::size_t>& ofSection = sections[static_cast<std::size_t>(student) % sections.size()];
    for (int lesson = 0; lesson < lessons; ++lesson) {
      const auto& [from, bytes] = made[ofSection[static_cast<std::size_t>(student + lesson) % ofSection.size()]];
      std::ofstream(folder / (std::to_string(student) + "-" + std::to_string(lesson) + ".KVX"), std::ios::binary)
          << manyfold::bench::asStudent(bytes, from, manyfold::bench::studentLogin(student));
    }
  }
}

// A made-up lesson as the new student `number`'s, its file name in its header made the student's own, as a
// lesson names it (the section's letter and the login's first six letters), so that the server takes it.
std::string uploadOf(const std::pair<std::string, std::string>& lesson, int number) {
  const std::string login = manyfold::bench::studentLogin(number);
  std::string bytes = manyfold::bench::asStudent(lesson.second, lesson.first, login);
  const std::size_t nameEnd = bytes.find(' ');
  return bytes.substr(0, 1) + login.substr(0, 6) + ".KVX" + bytes.substr(nameEnd);
}

struct RoomRun {
  std::vector<double> shownMs;
  double cpuMsPerUpdate = 0;
  int missed = 0;
};

enum class Arrival { Upload, SavedIntoTheFolder };

// One new file at a time, uploaded or saved straight into the folder (as a native lesson saving into a
// shared class folder does, which inotify tells the server of), each waited for on the teacher's stream.
RoomRun arrivals(const ClassServerProcess& server, TeacherStream& stream, const std::filesystem::path& folder,
                 Arrival arrival, int firstNumber) {
  const auto made = manyfold::bench::madeUpLessons();
  httplib::Client uploads("127.0.0.1", server.port());
  RoomRun run;
  const int counted = stream.students();
  const double cpuBefore = cpuSeconds(server.pid());
  for (int update = 0; update < kUpdates; ++update) {
    const int number = firstNumber + update;
    const std::string file = uploadOf(made[static_cast<std::size_t>(update) % made.size()], number);
    // From the upload's start: the file lands somewhere before its answer comes back.
    const auto landed = Clock::now();
    if (arrival == Arrival::Upload) {
      const httplib::Result answer = uploads.Post("/api/scores", file, "application/octet-stream");
      if (!answer || answer->status != 200) {
        throw std::runtime_error("an upload was not taken: " + (answer ? answer->body : std::string("no answer")));
      }
    } else {
      const std::filesystem::path saved = folder / ("saved-" + std::to_string(number) + ".KVX");
      std::ofstream(folder / ".saving", std::ios::binary) << file;
      std::filesystem::rename(folder / ".saving", saved);
    }
    const std::optional<Clock::time_point> shown = stream.waitForStudents(counted + update + 1);
    if (!shown) {
      ++run.missed;
      continue;
    }
    run.shownMs.push_back(std::chrono::duration<double, std::milli>(*shown - landed).count());
  }
  run.cpuMsPerUpdate = (cpuSeconds(server.pid()) - cpuBefore) * 1000.0 / kUpdates;
  return run;
}

void row(const char* what, RoomRun run) {
  std::sort(run.shownMs.begin(), run.shownMs.end());
  const double median = run.shownMs.empty() ? 0 : run.shownMs[run.shownMs.size() / 2];
  const double longest = run.shownMs.empty() ? 0 : run.shownMs.back();
  std::printf("%-58s on the page p50 %5.0f ms, at most %5.0f ms (goal: 2 s)  server CPU %5.1f ms an update%s\n", what,
              median, longest, run.cpuMsPerUpdate,
              run.missed > 0 ? ("  " + std::to_string(run.missed) + " never shown").c_str() : "");
}

void room(const std::string& program, int students, int lessons) {
  const TemporaryFolder folder("bench-room");
  writeFolder(folder.path(), students, lessons);
  ClassServerProcess server(program, folder.path());
  TeacherStream stream(server.port(), server.key());
  if (stream.students() < students) throw std::runtime_error("the teacher's page never counted the folder");
  std::printf("  %d students, %d lesson%s each: %d files\n", students, lessons, lessons == 1 ? "" : "s",
              students * lessons);
  row("    an upload (the intake's work included)", arrivals(server, stream, folder.path(), Arrival::Upload, 100000));
  row("    a file saved into the folder (the live view's alone)",
      arrivals(server, stream, folder.path(), Arrival::SavedIntoTheFolder, 200000));
  server.stop();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: manyfold_bench_room CLASS_PROGRAM\n";
    return 2;
  }
  try {
    std::printf("\nThe teacher's room: a new file to the teacher's page, %d files one at a time\n", kUpdates);
    room(argv[1], 300, 3);
    room(argv[1], 5000, 1);
  } catch (const std::exception& caught) {
    std::cerr << "manyfold_bench_room: " << caught.what() << '\n';
    return 1;
  }
  return 0;
}
