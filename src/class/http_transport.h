#pragma once
// The class server's HTTP layer over GNU libmicrohttpd: a few event threads on epoll hold every connection,
// so a slow client costs a connection and never a thread. Every connection is bounded at accept (so many
// per address), in memory (its header), and in time (its whole request); the teacher's event streams are
// held suspended between their events. The routes behind it never see a connection.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "class/http_exchange.h"
#include "seams/result.h"

struct MHD_Daemon;
struct MHD_Connection;

namespace manyfold {

// The bounds of every connection; the routes add each request's body size and time.
struct TransportBounds {
  std::size_t headerBytes = std::size_t{32} * 1024;       // the whole header; more is answered 431
  std::size_t connectionMemory = std::size_t{64} * 1024;  // the library's buffer for one connection
  std::size_t connectionsPerAddress = 32;                 // at once, refused at accept beyond
  std::size_t connections = 1000;                         // at once, from everyone
  // A request's header must arrive within this, else 408: from the connection's opening, and on a kept
  // connection from the next request's first line.
  int headerSeconds = 10;
  // A kept connection waits this long for its next request, and an answer the client does not take is
  // dropped after it; longer than any request's time.
  int idleSeconds = 75;
  // A save flushes its file and its folder in the event thread that took it: enough threads for as many
  // saves to flush side by side as a room sends at once.
  int eventThreads = 16;
  int connectionQueue = 512;
};

// This computer's own address (the teacher's machine) is held to no per-address limit.
bool isThisComputer(const std::string& address);

class HttpTransport {
 public:
  HttpTransport(HttpRoutes& routes, TransportBounds bounds);
  ~HttpTransport();
  HttpTransport(const HttpTransport&) = delete;
  HttpTransport& operator=(const HttpTransport&) = delete;

  // Listens on `address` (IPv4) and `port` (0: any free one) and starts serving; the port taken.
  Result<int> start(const std::string& address, int port);
  // Blocks until stop(); then takes no new connection, lets the requests under way finish (each within
  // its own time), ends the event streams and returns.
  void serveUntilStopped();
  // Safe from any thread.
  void stop();
  // Asks every event stream for its next event now, as after a change.
  void wakeStreams();

  // For the figures: connections refused at accept for their address's limit.
  std::size_t refusedAtAccept() const;

 private:
  struct Connection;
  struct Exchange;
  struct Stream;

  // The library's callbacks, which reach the members below.
  struct Callbacks;
  friend struct Callbacks;

  int firstCall(MHD_Connection* connection, const char* url, const char* method, void** exchange);
  int takeBody(MHD_Connection* connection, Exchange& exchange, const char* upload, std::size_t* uploadSize);
  int queue(MHD_Connection* connection, Exchange& exchange, HttpResponse response);
  bool claimAnswer(MHD_Connection* connection);
  void watch();
  void answerLate(Connection& connection);
  void resumeStreams();
  void dropStaleAdmissions(const std::string& address);

  HttpRoutes& routes_;
  TransportBounds bounds_;
  MHD_Daemon* daemon_ = nullptr;
  int listeningSocket_ = -1;

  mutable std::mutex guard_;  // the connections, the counts and the stop
  std::condition_variable changed_;
  std::set<Connection*> connections_;
  std::map<std::string, std::size_t> perAddress_;
  std::map<std::string, std::deque<std::chrono::steady_clock::time_point>> admitted_;  // not started yet
  std::size_t refusedAtAccept_ = 0;
  std::size_t requestsUnderWay_ = 0;
  bool stopRequested_ = false;
  bool stopping_ = false;
  bool watchEnds_ = false;
  const std::string lateAnswer_;

  std::mutex streamGuard_;  // the suspended event streams
  std::vector<MHD_Connection*> waitingStreams_;
  bool streamsEnded_ = false;

  std::thread watcher_;
};

}  // namespace manyfold
