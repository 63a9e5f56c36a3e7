#pragma once
// The class server's routes: which handler answers each method and path, and the bounds of each (a score
// file's body of 1 MiB within 60 s, a note's of 4 KiB within 10 s, no body elsewhere). Anything else is
// 404: no file of the class folder is ever served.
#include <functional>
#include <string_view>
#include <vector>

#include "class/http_exchange.h"
#include "class/student_handlers.h"
#include "class/teacher_handlers.h"

namespace manyfold {

inline constexpr int kScoreFileSeconds = 60;
inline constexpr int kNoteSeconds = 10;
inline constexpr int kRequestSeconds = 10;

class ClassRoutes : public HttpRoutes {
 public:
  ClassRoutes(StudentHandlers& students, TeacherHandlers& teacher);

  RouteBounds boundsFor(const HttpRequest& head) const override;
  HttpResponse answer(const HttpRequest& request) override;

 private:
  struct Route {
    std::string_view method;
    std::string_view path;
    bool underPath;  // the path and everything under it ("/teacher", "/teacher/...")
    RouteBounds bounds;
    std::function<HttpResponse(const HttpRequest&)> handler;
  };
  const Route* find(const HttpRequest& request) const;

  std::vector<Route> routes_;
};

}  // namespace manyfold
