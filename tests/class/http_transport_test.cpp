// The transport's time bounds on a kept connection: a browser keeps its connection open between a lesson's
// notes, so the wait for the next request is the idle time, not the header's; once that request begins, its
// header has the header's time again, so a slow client still cannot hold a connection.
#include "class/http_transport.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "class/http_exchange.h"
#include "class/raw_connection.h"

namespace {

using manyfold::HttpRequest;
using manyfold::HttpResponse;
using manyfold::HttpTransport;
using manyfold::RouteBounds;
using manyfold::TransportBounds;

class AnswerFine : public manyfold::HttpRoutes {
 public:
  RouteBounds boundsFor(const HttpRequest& /*head*/) const override { return {1024, 10}; }
  HttpResponse answer(const HttpRequest& /*request*/) override { return HttpResponse::text(200, "fine", "text/plain"); }
};

// A transport with a header time of 1 s and an idle time of 30 s, serving on a thread of its own.
class RunningTransport {
 public:
  RunningTransport() : transport_(routes_, bounds()) {
    port_ = *transport_.start("127.0.0.1", 0);
    serving_ = std::thread([this] { transport_.serveUntilStopped(); });
  }
  ~RunningTransport() {
    transport_.stop();
    serving_.join();
  }
  RunningTransport(const RunningTransport&) = delete;
  RunningTransport& operator=(const RunningTransport&) = delete;
  int port() const { return port_; }

 private:
  static TransportBounds bounds() {
    TransportBounds bounds;
    bounds.headerSeconds = 1;
    bounds.idleSeconds = 30;
    return bounds;
  }
  AnswerFine routes_;
  HttpTransport transport_;
  int port_ = 0;
  std::thread serving_;
};

void send(int connection, const std::string& bytes) {
  ASSERT_EQ(::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

// What the server sends within `seconds`: one whole answer (by its Content-Length), or all until it closes.
std::string answerWithin(int connection, int seconds) {
  timeval wait{seconds, 0};
  ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  std::string answer;
  char buffer[4096];
  for (ssize_t count = 0; (count = ::read(connection, buffer, sizeof buffer)) > 0;) {
    answer.append(buffer, static_cast<std::size_t>(count));
    const std::size_t headEnd = answer.find("\r\n\r\n");
    const std::size_t length = answer.find("Content-Length: ");
    if (headEnd == std::string::npos || length == std::string::npos) continue;
    if (answer.size() >= headEnd + 4 + std::stoul(answer.substr(length + 16))) break;
  }
  return answer;
}

const std::string kRequest = "GET /note HTTP/1.1\r\nHost: x\r\n\r\n";

TEST(HttpTransportTest, AKeptConnectionWaitsLongerThanAHeaderForItsNextRequest) {
  const RunningTransport server;
  const int connection = manyfold::testing::connectFrom("127.0.0.7", server.port());
  ASSERT_GE(connection, 0);
  send(connection, kRequest);
  EXPECT_EQ(answerWithin(connection, 5).rfind("HTTP/1.1 200", 0), 0U);
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // more than the header's time, idle
  send(connection, kRequest);
  const std::string second = answerWithin(connection, 5);
  ::close(connection);
  EXPECT_EQ(second.rfind("HTTP/1.1 200", 0), 0U) << second;
}

// Within 10 s, where the idle time is 30 s: the header's time counts from the request's first line.
TEST(HttpTransportTest, AHeaderThatStallsGets408OnANewConnectionAndOnAKeptOne) {
  const RunningTransport server;
  for (const bool kept : {false, true}) {
    const int connection = manyfold::testing::connectFrom("127.0.0.7", server.port());
    ASSERT_GE(connection, 0);
    if (kept) {
      send(connection, kRequest);
      ASSERT_EQ(answerWithin(connection, 5).rfind("HTTP/1.1 200", 0), 0U);
    }
    send(connection, "GET /note HTTP/1.1\r\nHost: x\r\n");
    const std::string answer = answerWithin(connection, 10);
    ::close(connection);
    EXPECT_EQ(answer.rfind("HTTP/1.1 408", 0), 0U) << (kept ? "kept: " : "new: ") << answer;
  }
}

}  // namespace
