// One machine of the lossy room test: the native program's own sender (HttpClassServer behind a
// BackgroundSender, as a lesson with --class has them) sends the saves of three students, each saved at the
// stop and once more later in the same run, to the class server at URL; and it keeps running until the
// server has confirmed every save, or the time is up. The last save of each student is written into
// EXPECTED_FOLDER, to be compared with the class folder.
// Usage: room_client URL MACHINE_NUMBER EXPECTED_FOLDER SECONDS
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "class/class_files.h"
#include "platform/background_sender.h"
#include "platform/class_server_address.h"
#include "platform/http_class_server.h"

namespace {

constexpr int kStudents = 3;
constexpr int kSavesPerStudent = 2;
constexpr auto kBetweenSaves = std::chrono::milliseconds(700);

// The real server, counting what it confirmed.
class CountingServer : public manyfold::ClassServer {
 public:
  explicit CountingServer(manyfold::ClassServer& inner) : inner_(inner) {}
  const std::string& address() const override { return inner_.address(); }
  manyfold::Status send(std::string_view bytes) override {
    manyfold::Status sent = inner_.send(bytes);
    const std::scoped_lock lock(mutex_);
    if (sent.ok()) ++confirmed_;
    changed_.notify_all();
    return sent;
  }
  manyfold::Result<bool> sendNote(std::string_view note) override { return inner_.sendNote(note); }
  // True once `count` sends were confirmed; false when `deadline` comes first.
  bool waitForConfirmed(int count, std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    return changed_.wait_until(lock, deadline, [&] { return confirmed_ >= count; });
  }

 private:
  manyfold::ClassServer& inner_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int confirmed_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: room_client URL MACHINE_NUMBER EXPECTED_FOLDER SECONDS\n";
    return 2;
  }
  const std::string url = argv[1];
  const int machine = std::stoi(argv[2]);
  const std::string expected = argv[3];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::stoi(argv[4]));
  const manyfold::ReadResult<manyfold::ClassServerAddress> address = manyfold::parseClassServerAddress(url);
  if (!address.value) {
    std::cerr << "room_client: " << address.problem << "\n";
    return 2;
  }
  manyfold::HttpClassServer http(url, *address.value, manyfold::makeRunId());
  CountingServer server(http);
  manyfold::BackgroundSender sender(server, manyfold::RetrySchedule{});
  for (int student = 1; student <= kStudents; ++student) {
    char login[9];
    std::snprintf(login, sizeof login, "R%02dS%d", machine, student);
    std::vector<long long> scores;
    std::string bytes;
    for (int save = 1; save <= kSavesPerStudent; ++save) {
      scores.push_back(machine * 10 + student * 3 + save);
      bytes = manyfold::testing::scoreFileBytes(login, "OPC", scores);
      sender.send(manyfold::scoreFileName(login, "OPC"), bytes);
      std::this_thread::sleep_for(kBetweenSaves);
    }
    std::ofstream(expected + "/" + manyfold::scoreFileName(login, "OPC"), std::ios::binary) << bytes;
  }
  const bool all = server.waitForConfirmed(kStudents * kSavesPerStudent, deadline);
  for (const manyfold::UnsentFile& file : sender.finish(manyfold::Elapsed{0})) {
    std::cerr << "room_client " << machine << ": " << file.name << " not sent: " << file.reason << "\n";
  }
  return all ? 0 : 1;
}
