#pragma once
// The real manyfold-class in a process of its own, on a free port of 127.0.0.1 with the folder given, for
// the tests and the benchmarks: started, its addresses read from what it prints, stopped by a signal.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace manyfold::testing {

class ClassServerProcess {
 public:
  // The teacher's key is kept beside the folder (FOLDER.key), never in the account's own state folder.
  ClassServerProcess(const std::string& program, const std::filesystem::path& folder,
                     const std::vector<std::string>& more = {}) {
    int output[2];
    if (::pipe(output) != 0) throw std::runtime_error("no pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(output[1], STDOUT_FILENO);
      ::dup2(output[1], STDERR_FILENO);
      ::close(output[0]);
      ::close(output[1]);
      std::vector<std::string> words{program,     "--folder",   folder.string(),         "--port", "0", "--bind",
                                     "127.0.0.1", "--key-file", folder.string() + ".key"};
      words.insert(words.end(), more.begin(), more.end());
      std::vector<char*> line;
      line.reserve(words.size() + 1);
      for (std::string& word : words) line.push_back(word.data());
      line.push_back(nullptr);
      ::execv(program.c_str(), line.data());
      ::_exit(127);
    }
    ::close(output[1]);
    // A request whose body the server refuses before reading it (413, 422) meets a closed connection; the
    // client's write then fails, as a browser's does, instead of ending this process by SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
    output_ = output[0];
    keyFile_ = folder.string() + ".key";
    readUntilTeacherLine();
  }
  ClassServerProcess(const ClassServerProcess&) = delete;
  ClassServerProcess& operator=(const ClassServerProcess&) = delete;
  // Ended as a teacher ends it, so that the server's exit writes what a coverage build counted.
  ~ClassServerProcess() {
    if (pid_ > 0) stop(SIGTERM);
    if (output_ >= 0) ::close(output_);
    std::error_code ignored;
    if (!keepKey) std::filesystem::remove(keyFile_, ignored);
  }

  bool keepKey = false;  // for a test of the key across restarts

  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  const std::string& key() const { return key_; }
  const std::string& printed() const { return printed_; }

  // Sends `signal` without waiting for the end.
  void signal(int signal) const { ::kill(pid_, signal); }

  // Sends `signal` and waits (at most 20 seconds) for the end; the exit status, or -signal.
  int stop(int signal = SIGTERM) {
    ::kill(pid_, signal);
    int status = 0;
    for (int wait = 0; wait < 2000; ++wait) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return -SIGKILL;
  }

 private:
  void readUntilTeacherLine() {
    const std::regex teacher(R"(teacher: http://127\.0\.0\.1:([0-9]+)/teacher\?key=([0-9a-f]+)\n)");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::smatch found;
    while (!std::regex_search(printed_, found, teacher)) {
      pollfd ready{output_, POLLIN, 0};
      if (std::chrono::steady_clock::now() > deadline || ::poll(&ready, 1, 100) < 0) break;
      if (ready.revents == 0) continue;
      char buffer[4096];
      const ssize_t count = ::read(output_, buffer, sizeof buffer);
      if (count <= 0) break;
      printed_.append(buffer, static_cast<std::size_t>(count));
    }
    if (!std::regex_search(printed_, found, teacher)) {
      throw std::runtime_error("manyfold-class did not start: " + printed_);
    }
    port_ = std::stoi(found[1]);
    key_ = found[2];
  }

  pid_t pid_ = -1;
  int output_ = -1;
  std::string keyFile_;
  int port_ = 0;
  std::string key_;
  std::string printed_;
};

}  // namespace manyfold::testing
