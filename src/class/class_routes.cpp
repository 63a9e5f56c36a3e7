// The table of routes, looked up by method (HEAD as GET) and path; every answer gets the headers that no
// page of the server goes without.
#include "class/class_routes.h"

#include "class/http_status.h"
#include "scorefile/upload_protocol.h"

namespace manyfold {

namespace {
using namespace http_status;

// Chooses the handler for a request from a fixed table, and the limits on its body and time from
// the same entry. The constructor fills the table; boundsFor and answer both search it through
// find, so a request is bounded by the route that will answer it. Entries are tried in order and
// the first that fits in method and path wins; without one the answer is 404, even when the path
// exists under another method.
bool matches(std::string_view path, std::string_view route, bool underPath) {
  if (path == route) return true;
  // The slash keeps whole path segments apart: "/teacher/stop" is under "/teacher", but
  // "/teachers" is not.
  return underPath && path.starts_with(route) && path.size() > route.size() && path[route.size()] == '/';
}
}  // namespace

// The handlers are captured by reference, so both objects must outlive this table.
ClassRoutes::ClassRoutes(StudentHandlers& students, TeacherHandlers& teacher) {
  const RouteBounds none{0, kRequestSeconds};
  const auto site = [&students](const HttpRequest& request) { return students.siteFile(request); };
  routes_ = {
      {"GET", "/api/class", false, none,
       [&students](const HttpRequest& request) { return students.classInfo(request); }},
      {"POST",
       "/api/scores",
       false,
       {kUploadByteLimit, kScoreFileSeconds},
       [&students](const HttpRequest& request) { return students.scores(request); }},
      {"POST",
       "/api/progress",
       false,
       {kProgressNoteByteLimit, kNoteSeconds},
       [&students](const HttpRequest& request) { return students.progress(request); }},
      {"POST",
       "/teacher/stop",
       false,
       {kProgressNoteByteLimit, kNoteSeconds},
       [&teacher](const HttpRequest& request) { return teacher.stop(request); }},
      {"POST",
       "/teacher/settings",
       false,
       {kProgressNoteByteLimit, kNoteSeconds},
       [&teacher](const HttpRequest& request) { return teacher.settings(request); }},
      {"GET", "/teacher", true, none, [&teacher](const HttpRequest& request) { return teacher.answer(request); }},
      {"GET", "/", false, none, site},
      {"GET", "/index.html", false, none, site},
      {"GET", "/manyfold.js", false, none, site},
      {"GET", "/manyfold.wasm", false, none, site},
      {"GET", "/manyfold.wasm.js", false, none, site},
      {"GET", "/manyfold-speech.bin", false, none, site},
      {"GET", "/service_worker.js", false, none, site},
      {"GET", "/manifest.webmanifest", false, none, site},
      {"GET", "/icon-192.png", false, none, site},
      {"GET", "/icon-512.png", false, none, site},
  };
}

const ClassRoutes::Route* ClassRoutes::find(const HttpRequest& request) const {
  // Only the comparison treats HEAD as GET; the handler still receives the request with its own
  // method. A GET of "/teacher/stop" passes over the POST entry and reaches the one for "/teacher"
  // and what is under it.
  const std::string_view method = request.method == "HEAD" ? std::string_view("GET") : request.method;
  for (const Route& route : routes_) {
    if (route.method == method && matches(request.path, route.path, route.underPath)) return &route;
  }
  return nullptr;
}

RouteBounds ClassRoutes::boundsFor(const HttpRequest& head) const {
  const Route* route = find(head);
  // An unknown address is answered 404 once its body (at most a score file's) has been read.
  return route == nullptr ? RouteBounds{kUploadByteLimit, kRequestSeconds} : route->bounds;
}

HttpResponse ClassRoutes::answer(const HttpRequest& request) {
  const Route* route = find(request);
  HttpResponse response =
      route == nullptr ? HttpResponse::error(kNotFound, "there is nothing at this address") : route->handler(request);
  // Set after the handler has run, so that the 404 and the handlers' own errors carry these
  // headers too.
  response.setHeader("X-Content-Type-Options", "nosniff");
  response.setHeader("Referrer-Policy", "no-referrer");
  return response;
}

}  // namespace manyfold
