// The libmicrohttpd daemon and its callbacks. The library reads and writes; this file counts connections
// per address at accept, refuses a header over its bound, reads a body only up to its route's bound, and
// keeps a watch over the time of each request: a request not whole by its deadline is answered 408 from the
// watch, which owns the answer from then on, and the connection is shut so that the library lets it go.
#include "class/http_transport.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "class/http_status.h"

namespace manyfold {

namespace {

using namespace http_status;
using Clock = std::chrono::steady_clock;
constexpr auto kWatchInterval = std::chrono::milliseconds(250);
constexpr auto kStreamInterval = std::chrono::seconds(1);
constexpr std::size_t kEventBlockBytes = 4096;

std::string addressText(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address == nullptr) return {};
  if (address->sa_family == AF_INET) {
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  } else if (address->sa_family == AF_INET6) {
    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
  }
  std::string written(text);
  if (written.starts_with("::ffff:") && written.find('.') != std::string::npos) written.erase(0, 7);
  return written;
}

std::string clientAddress(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  return info == nullptr ? std::string{} : addressText(info->client_addr);
}

// The answer the watch writes itself, in one piece that fits any socket's buffer.
std::string lateAnswer() {
  const std::string body = R"({"error":"the request did not arrive in time; send it again"})";
  return "HTTP/1.1 408 Request Timeout\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

struct CollectedValues {
  std::map<std::string, std::string, CaseBlindLess>* headers = nullptr;
  std::map<std::string, std::string, std::less<>>* plain = nullptr;
  std::size_t bytes = 0;
};

MHD_Result collectHeader(void* target, MHD_ValueKind /*kind*/, const char* key, const char* value) {
  auto& collected = *static_cast<CollectedValues*>(target);
  const std::string_view text = value == nullptr ? std::string_view{} : value;
  collected.bytes += std::strlen(key) + text.size() + 4;  // "Name: value\r\n"
  collected.headers->emplace(key, text);
  return MHD_YES;
}

MHD_Result collectPlain(void* target, MHD_ValueKind /*kind*/, const char* key, const char* value) {
  auto& collected = *static_cast<CollectedValues*>(target);
  collected.plain->emplace(key, value == nullptr ? "" : value);
  return MHD_YES;
}

std::optional<std::size_t> declaredLength(const HttpRequest& request) {
  const std::string text = request.header("Content-Length");
  std::size_t length = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), length);
  if (text.empty() || failure != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return length;
}

}  // namespace

bool isThisComputer(const std::string& address) { return address == "127.0.0.1" || address == "::1"; }

// One TCP connection, from the library's start notice to its close notice.
struct HttpTransport::Connection {
  MHD_Connection* handle = nullptr;
  int socket = -1;
  std::string address;
  Clock::time_point deadline;
  bool answered = false;  // the current request's answer is decided (queued, or written by the watch)
  bool shut = false;
  bool kept = false;  // answered, and waiting for its next request
};

// One request, from its header to its end.
struct HttpTransport::Exchange {
  HttpRequest request;
  RouteBounds bounds;
  bool counted = false;  // among the requests under way, which a stop lets finish
  bool refused = false;  // answered before its body was whole
};

// An event stream's state between the library's calls for more.
struct HttpTransport::Stream {
  HttpTransport* transport = nullptr;
  MHD_Connection* connection = nullptr;
  std::shared_ptr<EventFeed> feed;
  std::string pending;
};

struct HttpTransport::Callbacks {
  static MHD_Result admit(void* self, const sockaddr* address, socklen_t /*length*/) {
    auto& transport = *static_cast<HttpTransport*>(self);
    const std::string text = addressText(address);
    const std::scoped_lock lock(transport.guard_);
    if (transport.stopRequested_) return MHD_NO;
    transport.dropStaleAdmissions(text);
    if (!isThisComputer(text) && transport.perAddress_[text] >= transport.bounds_.connectionsPerAddress) {
      ++transport.refusedAtAccept_;
      return MHD_NO;
    }
    // Counted now, so that connections accepted at once on several threads cannot pass the limit together.
    ++transport.perAddress_[text];
    transport.admitted_[text].push_back(Clock::now());
    return MHD_YES;
  }

  static void connectionEvent(void* self, MHD_Connection* handle, void** context,
                              MHD_ConnectionNotificationCode event) {
    auto& transport = *static_cast<HttpTransport*>(self);
    const std::scoped_lock lock(transport.guard_);
    if (event == MHD_CONNECTION_NOTIFY_STARTED) {
      auto* connection = new Connection{handle, -1, clientAddress(handle),
                                        Clock::now() + std::chrono::seconds(transport.bounds_.headerSeconds)};
      if (const MHD_ConnectionInfo* info = MHD_get_connection_info(handle, MHD_CONNECTION_INFO_CONNECTION_FD)) {
        connection->socket = info->connect_fd;
      }
      std::deque<Clock::time_point>& admitted = transport.admitted_[connection->address];
      if (admitted.empty()) {
        ++transport.perAddress_[connection->address];
      } else {
        admitted.pop_front();
      }
      if (admitted.empty()) transport.admitted_.erase(connection->address);
      transport.connections_.insert(connection);
      *context = connection;
      return;
    }
    auto* connection = static_cast<Connection*>(*context);
    if (connection == nullptr) return;
    if (--transport.perAddress_[connection->address] == 0) transport.perAddress_.erase(connection->address);
    transport.connections_.erase(connection);
    delete connection;
    *context = nullptr;
  }

  // A kept connection waits for its next request as long as an idle one may stay open, as a browser expects;
  // that request's header then has its own time, from its first line.
  static void* requestBegins(void* self, const char* /*uri*/, MHD_Connection* handle) {
    auto& transport = *static_cast<HttpTransport*>(self);
    const MHD_ConnectionInfo* info = MHD_get_connection_info(handle, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    const std::scoped_lock lock(transport.guard_);
    if (auto* connection = info == nullptr ? nullptr : static_cast<Connection*>(info->socket_context)) {
      if (connection->kept) connection->deadline = Clock::now() + std::chrono::seconds(transport.bounds_.headerSeconds);
      connection->kept = false;
    }
    return nullptr;  // the request's own state is made at the first call of `access`
  }

  static MHD_Result access(void* self, MHD_Connection* connection, const char* url, const char* method,
                           const char* /*version*/, const char* upload, std::size_t* uploadSize, void** exchange) {
    auto& transport = *static_cast<HttpTransport*>(self);
    if (*exchange == nullptr) return static_cast<MHD_Result>(transport.firstCall(connection, url, method, exchange));
    return static_cast<MHD_Result>(
        transport.takeBody(connection, *static_cast<Exchange*>(*exchange), upload, uploadSize));
  }

  static void completed(void* self, MHD_Connection* handle, void** exchange, MHD_RequestTerminationCode /*why*/) {
    auto& transport = *static_cast<HttpTransport*>(self);
    auto* finished = static_cast<Exchange*>(*exchange);
    *exchange = nullptr;
    const std::scoped_lock lock(transport.guard_);
    if (finished != nullptr && finished->counted) --transport.requestsUnderWay_;
    delete finished;
    const MHD_ConnectionInfo* info = MHD_get_connection_info(handle, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    if (auto* connection = info == nullptr ? nullptr : static_cast<Connection*>(info->socket_context)) {
      connection->answered = false;
      connection->kept = true;
      connection->deadline = Clock::now() + std::chrono::seconds(transport.bounds_.idleSeconds);
    }
    // Only a stop waits for the requests under way to end; the watch keeps its own pace.
    if (transport.stopping_) transport.changed_.notify_all();
  }

  static ssize_t readEvents(void* state, uint64_t /*position*/, char* buffer, std::size_t most) {
    auto& stream = *static_cast<Stream*>(state);
    HttpTransport& transport = *stream.transport;
    if (stream.pending.empty()) {
      std::optional<std::string> next = stream.feed->next();
      if (!next) return MHD_CONTENT_READER_END_OF_STREAM;
      stream.pending = std::move(*next);
    }
    if (stream.pending.empty()) {
      const std::scoped_lock lock(transport.streamGuard_);
      if (transport.streamsEnded_) return MHD_CONTENT_READER_END_OF_STREAM;
      transport.waitingStreams_.push_back(stream.connection);
      MHD_suspend_connection(stream.connection);
      return 0;
    }
    const std::size_t count = std::min(most, stream.pending.size());
    std::copy_n(stream.pending.data(), count, buffer);
    stream.pending.erase(0, count);
    return static_cast<ssize_t>(count);
  }

  static void endStream(void* state) { delete static_cast<Stream*>(state); }
};

HttpTransport::HttpTransport(HttpRoutes& routes, TransportBounds bounds)
    : routes_(routes), bounds_(bounds), lateAnswer_(lateAnswer()) {}

HttpTransport::~HttpTransport() {
  if (daemon_ != nullptr) {
    stop();
    serveUntilStopped();
  }
  if (listeningSocket_ >= 0) ::close(listeningSocket_);
}

Result<int> HttpTransport::start(const std::string& address, int port) {
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1) {
    return {ResultCode::Refused, address + " is not an IPv4 address"};
  }
  const std::string place = "cannot listen on " + address + " port " + std::to_string(port) + ": ";
  listeningSocket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listeningSocket_ < 0) return {ResultCode::Failed, place + std::strerror(errno)};
  // A port in use by another program is refused (no port sharing); one left by a server that just ended
  // is taken again at once.
  const int on = 1;
  ::setsockopt(listeningSocket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (::bind(listeningSocket_, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0 ||
      ::listen(listeningSocket_, bounds_.connectionQueue) != 0) {
    const int failure = errno;
    return {failure == EADDRINUSE ? ResultCode::Busy : ResultCode::Failed, place + std::strerror(failure)};
  }
  socklen_t length = sizeof where;
  ::getsockname(listeningSocket_, reinterpret_cast<sockaddr*>(&where), &length);

  const unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME;
  daemon_ = MHD_start_daemon(
      flags, 0, &Callbacks::admit, this, &Callbacks::access, this, MHD_OPTION_LISTEN_SOCKET, listeningSocket_,
      MHD_OPTION_THREAD_POOL_SIZE, static_cast<unsigned>(bounds_.eventThreads), MHD_OPTION_CONNECTION_LIMIT,
      static_cast<unsigned>(bounds_.connections), MHD_OPTION_CONNECTION_MEMORY_LIMIT, bounds_.connectionMemory,
      MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(bounds_.idleSeconds), MHD_OPTION_URI_LOG_CALLBACK,
      &Callbacks::requestBegins, this, MHD_OPTION_NOTIFY_COMPLETED, &Callbacks::completed, this,
      MHD_OPTION_NOTIFY_CONNECTION, &Callbacks::connectionEvent, this, MHD_OPTION_END);
  if (daemon_ == nullptr) return {ResultCode::Failed, place + "the HTTP library did not start"};
  watcher_ = std::thread([this] { watch(); });
  return static_cast<int>(ntohs(where.sin_port));
}

void HttpTransport::serveUntilStopped() {
  std::unique_lock lock(guard_);
  changed_.wait(lock, [&] { return stopRequested_; });
  if (daemon_ == nullptr || stopping_) return;
  stopping_ = true;
  // No new connection from here on; each request under way has until its own deadline, which the watch
  // enforces, so this wait is bounded too.
  MHD_quiesce_daemon(daemon_);
  changed_.wait(lock, [&] { return requestsUnderWay_ == 0; });
  watchEnds_ = true;
  lock.unlock();
  changed_.notify_all();
  watcher_.join();
  {
    const std::scoped_lock streams(streamGuard_);
    streamsEnded_ = true;
  }
  resumeStreams();
  // The streams resumed end at their next call; give the event threads a moment to send their last bytes.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  MHD_stop_daemon(daemon_);
  daemon_ = nullptr;
}

void HttpTransport::stop() {
  {
    const std::scoped_lock lock(guard_);
    stopRequested_ = true;
  }
  changed_.notify_all();
}

void HttpTransport::wakeStreams() { resumeStreams(); }

std::size_t HttpTransport::refusedAtAccept() const {
  const std::scoped_lock lock(guard_);
  return refusedAtAccept_;
}

int HttpTransport::firstCall(MHD_Connection* connection, const char* url, const char* method, void** exchange) {
  auto* fresh = new Exchange;
  *exchange = fresh;
  HttpRequest& request = fresh->request;
  request.method = method;
  request.path = url;
  request.clientAddress = clientAddress(connection);
  CollectedValues headers{&request.headers, nullptr, request.method.size() + request.path.size() + 12};
  MHD_get_connection_values(connection, MHD_HEADER_KIND, &collectHeader, &headers);
  CollectedValues query{nullptr, &request.query, 0};
  MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, &collectPlain, &query);
  CollectedValues cookies{nullptr, &request.cookies, 0};
  MHD_get_connection_values(connection, MHD_COOKIE_KIND, &collectPlain, &cookies);
  for (const auto& [name, value] : request.query) headers.bytes += name.size() + value.size() + 2;
  {
    const std::scoped_lock lock(guard_);
    fresh->counted = true;
    ++requestsUnderWay_;
  }
  if (headers.bytes > bounds_.headerBytes) {
    fresh->refused = true;
    return queue(connection, *fresh,
                 HttpResponse::error(kHeaderTooLarge, "a request's header is at most " +
                                                          std::to_string(bounds_.headerBytes / 1024) + " KiB"));
  }
  fresh->bounds = routes_.boundsFor(request);
  const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  if (auto* held = info == nullptr ? nullptr : static_cast<Connection*>(info->socket_context)) {
    const std::scoped_lock lock(guard_);
    if (held->answered) return MHD_NO;  // the watch answered it already
    // The whole request's time counts from the start of its header.
    held->deadline = held->deadline - std::chrono::seconds(bounds_.headerSeconds) +
                     std::chrono::seconds(fresh->bounds.requestSeconds);
  }
  const std::optional<std::size_t> length = declaredLength(request);
  if (length && *length > fresh->bounds.bodyBytes) {
    fresh->refused = true;
    return queue(connection, *fresh, HttpResponse::error(kTooLarge, bodyLimitText(fresh->bounds.bodyBytes)));
  }
  return MHD_YES;
}

int HttpTransport::takeBody(MHD_Connection* connection, Exchange& exchange, const char* upload,
                            std::size_t* uploadSize) {
  if (exchange.refused) {
    *uploadSize = 0;  // the answer is on its way; the rest of the body is read and dropped
    return MHD_YES;
  }
  if (*uploadSize > 0) {
    if (exchange.request.body.size() + *uploadSize > exchange.bounds.bodyBytes) {
      exchange.refused = true;
      *uploadSize = 0;
      return queue(connection, exchange, HttpResponse::error(kTooLarge, bodyLimitText(exchange.bounds.bodyBytes)));
    }
    exchange.request.body.append(upload, *uploadSize);
    *uploadSize = 0;
    return MHD_YES;
  }
  return queue(connection, exchange, routes_.answer(exchange.request));
}

bool HttpTransport::claimAnswer(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  auto* held = info == nullptr ? nullptr : static_cast<Connection*>(info->socket_context);
  if (held == nullptr) return true;
  const std::scoped_lock lock(guard_);
  if (held->answered) return false;
  held->answered = true;
  return true;
}

int HttpTransport::queue(MHD_Connection* connection, Exchange& exchange, HttpResponse response) {
  if (!claimAnswer(connection)) return MHD_NO;
  MHD_Response* answer = nullptr;
  if (response.events) {
    auto* stream = new Stream{this, connection, std::move(response.events), {}};
    answer = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, kEventBlockBytes, &Callbacks::readEvents, stream,
                                               &Callbacks::endStream);
    // A stream stays open for as long as the teacher watches: it is no request that a stop waits for.
    const std::scoped_lock lock(guard_);
    if (exchange.counted) --requestsUnderWay_;
    exchange.counted = false;
  } else if (response.fixedBody) {
    answer = MHD_create_response_from_buffer(response.fixedBody->size(), const_cast<char*>(response.fixedBody->data()),
                                             MHD_RESPMEM_PERSISTENT);
  } else {
    answer = MHD_create_response_from_buffer(response.body.size(), response.body.data(), MHD_RESPMEM_MUST_COPY);
  }
  if (answer == nullptr) return MHD_NO;
  for (const auto& [name, value] : response.headers) MHD_add_response_header(answer, name.c_str(), value.c_str());
  if (exchange.refused) MHD_add_response_header(answer, "Connection", "close");
  const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(response.status), answer);
  MHD_destroy_response(answer);
  return queued;
}

void HttpTransport::watch() {
  std::unique_lock lock(guard_);
  auto nextStreamRound = Clock::now() + kStreamInterval;
  while (!watchEnds_) {
    changed_.wait_for(lock, kWatchInterval);
    const auto now = Clock::now();
    for (Connection* connection : connections_) {
      if (!connection->answered && !connection->shut && now >= connection->deadline) answerLate(*connection);
    }
    if (now >= nextStreamRound) {
      nextStreamRound = now + kStreamInterval;
      lock.unlock();
      resumeStreams();
      lock.lock();
    }
  }
}

// Called with guard_ held, so the library cannot close the socket meanwhile: it tells of the close first.
void HttpTransport::answerLate(Connection& connection) {
  connection.answered = true;
  connection.shut = true;
  if (connection.socket >= 0) {
    [[maybe_unused]] const ssize_t sent =
        ::send(connection.socket, lateAnswer_.data(), lateAnswer_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(connection.socket, SHUT_RDWR);
  }
}

// An admission that the library never followed with a connection (it could not set one up) gives its
// place back after a second.
void HttpTransport::dropStaleAdmissions(const std::string& address) {
  const auto found = admitted_.find(address);
  if (found == admitted_.end()) return;
  const auto now = Clock::now();
  while (!found->second.empty() && now - found->second.front() > std::chrono::seconds(1)) {
    found->second.pop_front();
    if (--perAddress_[address] == 0) perAddress_.erase(address);
  }
  if (found->second.empty()) admitted_.erase(found);
}

void HttpTransport::resumeStreams() {
  const std::scoped_lock lock(streamGuard_);
  for (MHD_Connection* connection : waitingStreams_) MHD_resume_connection(connection);
  waitingStreams_.clear();
}

}  // namespace manyfold
