#pragma once
// The class server put together: the class folder held (its lock, its identity, its upload log), the room,
// the intake, the report kept up to date, the students' and the teacher's handlers, the routes and the
// transport under them.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "class/class_room.h"
#include "class/class_routes.h"
#include "class/folder_lock.h"
#include "class/http_transport.h"
#include "class/report_keeper.h"
#include "class/score_intake.h"
#include "class/student_handlers.h"
#include "class/teacher_handlers.h"
#include "class/upload_log.h"
#include "class/web_site.h"
#include "seams/result.h"

namespace manyfold {

struct ClassSetup {
  std::filesystem::path folder;
  WebSite site;
  std::string key;
  RoomLimits limits;
  TransportBounds bounds;
  SectionNames sectionNames;  // the school's names of the sections, over the class folder's own file
};

class ClassServer {
 public:
  // Takes the class folder: its lock (Busy when another server holds it), its identity and its log.
  static Result<std::unique_ptr<ClassServer>> open(ClassSetup setup);
  ~ClassServer();
  ClassServer(const ClassServer&) = delete;
  ClassServer& operator=(const ClassServer&) = delete;

  // Listens on `address` and `port` (0: any free one) and starts serving; the port taken.
  Result<int> start(const std::string& address, int port);
  // The addresses the students open, for the teacher's page and its QR code.
  void setStudentAddresses(std::vector<std::string> addresses);
  // Serves until stop; the uploads in flight are finished before it returns.
  void serveUntilStopped();
  // Safe from any thread.
  void stop();

 private:
  ClassServer(ClassSetup setup, FolderLock lock, FolderIdentity identity, UploadLogWriter log);

  ClassSetup setup_;
  FolderLock lock_;
  UploadLogWriter log_;
  ClassRoom room_;
  ScoreIntake intake_;
  std::mutex transportGuard_;  // the report's thread wakes the teacher's streams through the transport
  std::unique_ptr<ReportKeeper> report_;
  std::unique_ptr<StudentHandlers> students_;
  std::unique_ptr<TeacherHandlers> teacher_;
  std::unique_ptr<ClassRoutes> routes_;
  std::unique_ptr<HttpTransport> transport_;
};

}  // namespace manyfold
