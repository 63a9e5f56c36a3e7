// The routes, and the bounds that cpp-httplib enforces for them (body, header and URI lengths, read and
// write times, keep-alive). No handler reads a path from the client: the site serves four fixed files,
// and a score file's name comes from its own header.
#include "class/class_server.h"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "class/access_key.h"
#include "class/http_status.h"
#include "class/qr_code.h"
#include "class/score_archive.h"
#include "class/teacher_page.h"
#include "report/class_report.h"
#include "report/html_page.h"
#include "scorefile/read_score_file.h"

namespace manyfold {

namespace {

using namespace http_status;
// Connects the HTTP routes to the score intake, the progress board and the teacher's pages. The
// constructor sets the limits and routes; then bind takes the port, setStudentAddresses fills in
// what the teacher's page shows, and listen serves until another thread calls stop. An accepted
// score file or progress note ends in announceChange, which raises changes_ under changeGuard_ and
// wakes the open event streams. The handlers run on several worker threads at once, so what they
// change is kept behind locks.
constexpr auto kEventInterval = std::chrono::seconds(1);

// With the replace handler, bytes that are not valid UTF-8 become the replacement character; by
// default dump would throw on them.
std::string errorJson(const std::string& reason) {
  return nlohmann::json{{"error", reason}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void refuse(httplib::Response& response, int status, const std::string& reason) {
  response.status = status;
  response.set_content(errorJson(reason), "application/json");
}

void setCommonHeaders(httplib::Response& response) {
  response.set_header("X-Content-Type-Options", "nosniff");
  response.set_header("Referrer-Policy", "no-referrer");
}

// Sends `bytes` (which outlive the response) as they are: cpp-httplib compresses a body, never a provider's.
void sendFixed(httplib::Response& response, const std::string& bytes, const std::string& contentType) {
  response.set_content_provider(bytes.size(), contentType,
                                [&bytes](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                  // The library may call this several times for one answer, each
                                  // time with the offset from which to go on.
                                  return sink.write(bytes.data() + offset, length);
                                });
}

// 413 and 414 come from cpp-httplib's own limits, before a handler has set a body; their text
// reaches the client through the error handler in route.
std::string reasonOf(int status) {
  switch (status) {
    case kNotFound: return "there is nothing at this address";
    case 413: return "a request's body is at most 1 MiB";
    case 414: return "the address is too long";
    case kTooManyRequests: return "too many requests from this machine at once; try again";
    default: return "the request was refused";
  }
}

}  // namespace

// Members are initialised in the order of their declaration, so setup_ already holds the folder
// when intake_ is built from it. Keep setup_ declared before intake_. The callbacks set here
// capture this, so the server must stay where it was built.
ClassServer::ClassServer(ClassSetup setup)
    : setup_(std::move(setup)), server_(std::make_unique<httplib::Server>()), intake_(setup_.folder) {
  // The library takes ownership of the pool. A connection holds its worker while it is open, and
  // an event stream does so for as long as the teacher's page listens.
  server_->new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
  server_->set_payload_max_length(kScoreFileByteLimit);
  server_->set_read_timeout(kReadTimeoutSeconds, 0);
  server_->set_write_timeout(kWriteTimeoutSeconds, 0);
  // An idle connection still occupies a worker, so it is kept for only a short time between
  // requests.
  server_->set_keep_alive_timeout(kKeepAliveSeconds);
  server_->set_keep_alive_max_count(kKeepAliveRequests);
  // A small answer goes out at once rather than waiting for the client's acknowledgement of the last one.
  server_->set_tcp_nodelay(true);
  // The listening socket: a port in use by another program is refused (no port sharing), and a
  // connection reaches a worker only once its request has begun to arrive.
  server_->set_socket_options([this](int socket) {
    // SO_REUSEADDR lets a restarted server take its port again while old connections of the last
    // run are still winding down.
    const int on = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const int waitSeconds = kReadTimeoutSeconds;
    ::setsockopt(socket, IPPROTO_TCP, TCP_DEFER_ACCEPT, &waitSeconds, sizeof waitSeconds);
    // This callback runs while the library creates the socket, that is during bind, which then
    // uses the number kept here to listen again.
    listeningSocket_ = socket;
  });
  route();
}

ClassServer::~ClassServer() = default;

std::optional<int> ClassServer::bind(const std::string& address, int port, std::string& problem) {
  // Cleared first, so that the message below does not give the reason of some earlier failure. If
  // it is still 0 after a failed bind, the message leaves the reason out.
  errno = 0;
  // Both ways end in one number: the port taken, or -1. For port 0 the system chooses, and the
  // caller learns the port from the result.
  const int taken = port == 0 ? server_->bind_to_any_port(address) : (server_->bind_to_port(address, port) ? port : -1);
  if (taken > 0) {
    // cpp-httplib listens with a queue of 5 connections; a room of tablets loading the page at once
    // overflows that, and each connection refused waits a second to try again. Listening again sets the
    // queue's length.
    if (listeningSocket_ >= 0) ::listen(listeningSocket_, kConnectionQueue);
    return taken;
  }
  problem = "cannot listen on " + address + " port " + std::to_string(port) +
            (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string{});
  return std::nullopt;
}

void ClassServer::setStudentAddresses(std::vector<std::string> addresses) {
  studentAddresses_ = std::move(addresses);
  // The QR code shows the first address only, so the order of the list matters. If no code can be
  // made, studentQrSvg_ is left as it was.
  if (const auto modules = qrModules(studentAddresses_.empty() ? std::string{} : studentAddresses_.front())) {
    studentQrSvg_ = svgQr(*modules);
  }
}

void ClassServer::listen() { server_->listen_after_bind(); }

void ClassServer::stop() {
  {
    // The flag is set under the lock that the streams hold while they test it; otherwise a stream
    // could test it, miss the notification and sleep on until its wait runs out.
    const std::scoped_lock lock(changeGuard_);
    stopping_ = true;
  }
  changed_.notify_all();
  // Comes last, so that the streams have been told to end before the server shuts down.
  server_->stop();
}

void ClassServer::route() {
  // Unhandled passes the request on to the routes below; the headers set here stay on the answer.
  server_->set_pre_routing_handler([](const httplib::Request&, httplib::Response& response) {
    setCommonHeaders(response);
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // Each request takes one of its address's places for as long as its handler runs.
  auto gated = [this](const std::function<void(const httplib::Request&, httplib::Response&)>& handler) {
    // The handler is captured by copy, because the reference passed to gated is gone by the time a
    // request arrives.
    return [this, handler](const httplib::Request& request, httplib::Response& response) {
      const std::shared_ptr<ClientGate::Ticket> ticket = gate_.enter(request.remote_addr);
      if (!ticket) {
        // Tells the client not to keep the connection, which would go on holding a worker.
        response.set_header("Connection", "close");
        return refuse(response, kTooManyRequests, reasonOf(kTooManyRequests));
      }
      handler(request, response);
    };
  };
  server_->Get("/api/class", gated([](const httplib::Request&, httplib::Response& response) {
                 response.set_content(R"({"classServer":1})", "application/json");
               }));
  server_->Post("/api/scores", gated([this](const auto& request, auto& response) { takeScores(request, response); }));
  server_->Post("/api/progress",
                gated([this](const auto& request, auto& response) { takeProgress(request, response); }));
  // Not wrapped in gated, because an event stream must keep its place after the handler has
  // returned; serveTeacher takes the ticket itself. The pattern matches "/teacher" and
  // "/teacher/report" but not "/teachers".
  server_->Get("/teacher(/.*)?", [this](const httplib::Request& request, httplib::Response& response) {
    serveTeacher(request, response);
  });
  // Routes are tried in the order they are added, and this one matches every GET path, so it must
  // stay the last of them.
  server_->Get("/.*", gated([this](const auto& request, auto& response) { serveSite(request, response); }));
  server_->set_error_handler([](const httplib::Request&, httplib::Response& response) {
    // The handler also runs for refusals that already carry their own reason; only answers without
    // a body are filled in.
    if (response.body.empty() && !response.has_header("Content-Length")) {
      response.set_content(errorJson(reasonOf(response.status)), "application/json");
    }
  });
}

void ClassServer::serveSite(const httplib::Request& request, httplib::Response& response) const {
  const SiteFile* file = setup_.site.find(request.path);
  if (file == nullptr) return refuse(response, kNotFound, reasonOf(kNotFound));
  response.set_header("Cache-Control", "no-cache");
  // One address has two possible bodies, so a cache must keep them apart by the client's
  // Accept-Encoding. It is set before the choice, because the plain answer needs it too.
  response.set_header("Vary", "Accept-Encoding");
  if (!file->gzipped.empty() && acceptsGzip(request.get_header_value("Accept-Encoding"))) {
    response.set_header("Content-Encoding", "gzip");
    return sendFixed(response, file->gzipped, file->contentType);
  }
  sendFixed(response, file->plain, file->contentType);
}

void ClassServer::takeScores(const httplib::Request& request, httplib::Response& response) {
  const std::string type = request.get_header_value("Content-Type");
  // A missing type is let through, and the prefix test allows parameters after the type.
  if (!type.empty() && !type.starts_with("application/octet-stream")) {
    return refuse(response, kUnsupportedType, "send the score file's bytes as application/octet-stream");
  }
  const IntakeResult result = intake_.take(request.body);
  if (result.status != kOk) {
    // Failures on the server's side, such as 507, are also printed for whoever runs it; a 400 is
    // told to the client alone.
    if (result.status >= kServerError) {
      std::cerr << "manyfold-class: a score file from " << request.remote_addr << " is not saved: " << result.problem
                << "\n";
    }
    return refuse(response, result.status, result.problem);
  }
  response.set_content(
      nlohmann::json{{"saved", result.savedName}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
      "application/json");
  announceChange();
}

void ClassServer::takeProgress(const httplib::Request& request, httplib::Response& response) {
  const ReadNote read = readProgressNote(request.body);
  // A note that cannot be read leaves the board unchanged and wakes no stream.
  if (!read.note) return refuse(response, kBadRequest, read.problem);
  board_.note(*read.note, ProgressBoard::Clock::now());
  response.status = kNoContent;
  announceChange();
}

void ClassServer::serveTeacher(const httplib::Request& request, httplib::Response& response) {
  // The key comes before the gate, so a request without it takes no place, and before the paths,
  // so it gets 403 even for an address that does not exist.
  if (!keysMatch(setup_.key, request.get_param_value("key"))) {
    return refuse(response, kForbidden, "the teacher's page needs the teacher's address, with its key");
  }
  // Given back on return, except for the event stream, which takes the ticket over.
  std::shared_ptr<ClientGate::Ticket> ticket = gate_.enter(request.remote_addr);
  if (!ticket) return refuse(response, kTooManyRequests, reasonOf(kTooManyRequests));
  response.set_header("Cache-Control", "no-store");
  const std::string& path = request.path;
  if (path == "/teacher") {
    response.set_header("Content-Security-Policy", kTeacherPagePolicy);
    response.set_content(teacherPage(setup_.key, setup_.folder.string(), studentAddresses_),
                         "text/html; charset=utf-8");
  } else if (path == "/teacher/page.js") {
    response.set_content(kTeacherScript, "text/javascript; charset=utf-8");
  } else if (path == "/teacher/page.css") {
    response.set_content(kTeacherStyle, "text/css; charset=utf-8");
  } else if (path == "/teacher/student-qr.svg") {
    response.set_header("Content-Security-Policy", "default-src 'none'");
    response.set_content(studentQrSvg_, "image/svg+xml");
  } else if (path == "/teacher/report") {
    const ReadResult<ClassReport> report =
        readClassReport(setup_.folder, setup_.folder.string(), {}, reportDateToday());
    if (!report.value) return refuse(response, kServerError, "cannot read the class folder: " + report.problem);
    std::ostringstream page;
    // The script's link is relative, so from /teacher/report it leads to /teacher/report.js, and
    // it carries the key because that request is checked like the others.
    writeHtmlPage(page, *report.value, {"report.js?key=" + setup_.key});
    response.set_header("Content-Security-Policy", kReportFramePolicy);
    response.set_content(page.str(), "text/html; charset=utf-8");
  } else if (path == "/teacher/report.js") {
    response.set_content(std::string(reportPageScript()), "text/javascript; charset=utf-8");
  } else if (path == "/teacher/scores.zip") {
    const std::optional<std::string> archive = zipArchive(classScoreFiles(setup_.folder));
    // The archive is complete in memory before the answer starts, so a failure can still be
    // answered with a status.
    if (!archive) return refuse(response, kServerError, "cannot make the zip archive");
    response.set_header("Content-Disposition", "attachment; filename=\"scores.zip\"");
    response.set_content(*archive, "application/zip");
  } else if (path == "/teacher/events") {
    streamEvents(response, std::move(ticket));
  } else {
    refuse(response, kNotFound, reasonOf(kNotFound));
  }
}

void ClassServer::streamEvents(httplib::Response& response, std::shared_ptr<ClientGate::Ticket> ticket) {
  // Shared, because the provider is a copyable function called again for each event and must
  // remember what it last sent. Empty means nothing has been sent yet, so the first event goes out
  // without waiting.
  auto seen = std::make_shared<std::optional<unsigned long long>>();
  response.set_chunked_content_provider(
      "text/event-stream", [this, seen, ticket = std::move(ticket)](std::size_t, httplib::DataSink& sink) {
        std::unique_lock lock(changeGuard_);
        if (seen->has_value()) {
          // Ends at a change, at stop, or after one second. An event is sent after a timeout too,
          // which brings news of files changed in the folder by other means and finds out whether
          // the page is still there. Several changes share one event: with 4 seen and changes_ at
          // 7, the next event covers all three.
          changed_.wait_for(lock, kEventInterval, [&] { return stopping_ || changes_ != **seen; });
        }
        if (stopping_) {
          sink.done();
          return true;
        }
        *seen = changes_;
        // The folder is read and the event written without the lock, so a slow client cannot hold
        // up announceChange or stop. The count was noted before the reading, so a change made
        // meanwhile causes another event instead of being lost.
        lock.unlock();
        const std::string event = classEvent(folderVersion(), board_.underWay(ProgressBoard::Clock::now()));
        return sink.write(event.data(), event.size());
      });
}

// Call it only once the file is saved or the note is on the board, since a woken stream reads both
// at once.
void ClassServer::announceChange() {
  {
    const std::scoped_lock lock(changeGuard_);
    ++changes_;
  }
  changed_.notify_all();
}

// A hash, not a count: two values can only be compared for being equal, and a later one may be
// smaller.
unsigned long long ClassServer::folderVersion() const {
  return std::hash<std::string>{}(folderSignature(setup_.folder));
}

}  // namespace manyfold
