#pragma once
// The class server over cpp-httplib: the lesson's four files for everyone, score files and progress
// notes from the pages, and the teacher's page behind the key. Every request is bounded in size and time,
// and each client address may hold only a share of the workers.
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "class/client_gate.h"
#include "class/progress_board.h"
#include "class/score_intake.h"
#include "class/web_site.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace manyfold {

// The bounds of every request.
inline constexpr int kWorkerThreads = 96;
inline constexpr std::size_t kRequestsPerAddress = 32;
inline constexpr int kReadTimeoutSeconds = 5;
inline constexpr int kWriteTimeoutSeconds = 10;
inline constexpr int kKeepAliveSeconds = 2;
inline constexpr int kKeepAliveRequests = 100;
inline constexpr int kConnectionQueue = 512;

struct ClassSetup {
  std::filesystem::path folder;
  WebSite site;
  std::string key;
};

class ClassServer {
 public:
  explicit ClassServer(ClassSetup setup);
  ~ClassServer();
  ClassServer(const ClassServer&) = delete;
  ClassServer& operator=(const ClassServer&) = delete;

  // Takes the port (0: any free one) on `address`; the port taken, or nothing (`problem` says why).
  std::optional<int> bind(const std::string& address, int port, std::string& problem);
  // The addresses the students open, for the teacher's page and its QR code; set before listen.
  void setStudentAddresses(std::vector<std::string> addresses);
  // Serves until stop; the uploads in flight are finished before it returns.
  void listen();
  // Safe from any thread: ends the teacher's event streams and then the server.
  void stop();

 private:
  void route();
  void serveSite(const httplib::Request& request, httplib::Response& response) const;
  void takeScores(const httplib::Request& request, httplib::Response& response);
  void takeProgress(const httplib::Request& request, httplib::Response& response);
  void serveTeacher(const httplib::Request& request, httplib::Response& response);
  void streamEvents(httplib::Response& response, std::shared_ptr<ClientGate::Ticket> ticket);
  void announceChange();
  unsigned long long folderVersion() const;

  ClassSetup setup_;
  std::unique_ptr<httplib::Server> server_;
  ScoreIntake intake_;
  ProgressBoard board_;
  ClientGate gate_{kRequestsPerAddress};
  std::vector<std::string> studentAddresses_;
  std::string studentQrSvg_;
  std::mutex changeGuard_;
  std::condition_variable changed_;
  unsigned long long changes_ = 0;
  int listeningSocket_ = -1;
  bool stopping_ = false;
};

}  // namespace manyfold
