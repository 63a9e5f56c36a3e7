#pragma once
// One request and its answer as the class server's handlers see them, apart from the HTTP library that
// carries them: the handlers read a request and return an answer, and never touch a connection.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace manyfold {

// Header names compare without regard to case, as HTTP has them.
struct CaseBlindLess {
  using is_transparent = void;
  bool operator()(std::string_view one, std::string_view other) const;
};

struct HttpRequest {
  std::string method;
  std::string path;           // without the query
  std::string clientAddress;  // "192.168.1.31"
  std::map<std::string, std::string, CaseBlindLess> headers;
  std::map<std::string, std::string, std::less<>> query;
  std::map<std::string, std::string, std::less<>> cookies;
  std::string body;

  std::string header(std::string_view name) const;
  std::string queryValue(std::string_view name) const;
  std::string cookie(std::string_view name) const;
};

// The events of a stream that stays open (the teacher's page): the transport asks for the next one whenever
// it is woken (every second and at every change), and holds the connection without a thread in between.
class EventFeed {
 public:
  virtual ~EventFeed() = default;
  // The bytes to send now; empty when there is nothing yet; nothing when the stream is over.
  virtual std::optional<std::string> next() = 0;
};

struct HttpResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Bytes that outlive the server (the page's files), sent without a copy in place of `body`.
  std::optional<std::string_view> fixedBody;
  // A stream of events in place of a body.
  std::shared_ptr<EventFeed> events;

  void setHeader(std::string name, std::string value) { headers.emplace_back(std::move(name), std::move(value)); }
  static HttpResponse text(int status, std::string body, std::string contentType);
  // {"error": reason}: every refusal carries its reason in words.
  static HttpResponse error(int status, const std::string& reason);
};

// What a route allows before its body arrives: the body's size and the time for the whole request.
struct RouteBounds {
  std::size_t bodyBytes = 0;
  int requestSeconds = 10;
};

// The routes behind the transport.
class HttpRoutes {
 public:
  virtual ~HttpRoutes() = default;
  // The bounds of the request whose header has come; asked before any of its body is read.
  virtual RouteBounds boundsFor(const HttpRequest& head) const = 0;
  // The answer to the whole request; called on one of the transport's threads, many at once.
  virtual HttpResponse answer(const HttpRequest& request) = 0;
};

}  // namespace manyfold
