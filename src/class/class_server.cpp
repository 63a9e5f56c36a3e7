// The order of the start: lock, identity and log first (a second server stops there, before any port), then
// the room and the intake with the runs the log remembers, then the handlers and the transport.
#include "class/class_server.h"

namespace manyfold {

namespace {
ReportOptions reportOptions(const SectionNames& names) {
  ReportOptions options;
  options.sectionNames = names;
  return options;
}
}  // namespace

Result<std::unique_ptr<ClassServer>> ClassServer::open(ClassSetup setup) {
  Result<FolderLock> lock = FolderLock::take(setup.folder);
  if (!lock) return lock.status();
  const Result<FolderIdentity> identity = folderIdentity(setup.folder);
  if (!identity) return identity.status();
  Result<UploadLogWriter> log = UploadLogWriter::open(setup.folder);
  if (!log) return log.status();
  return std::unique_ptr<ClassServer>(
      new ClassServer(std::move(setup), std::move(lock).value(), *identity, std::move(log).value()));
}

ClassServer::ClassServer(ClassSetup setup, FolderLock lock, FolderIdentity identity, UploadLogWriter log)
    : setup_(std::move(setup)),
      lock_(std::move(lock)),
      log_(std::move(log)),
      room_(setup_.folder, identity, setup_.limits),
      intake_(setup_.folder, keptRuns(setup_.folder),
              [this](const LessonOwner& owner, const std::string& address) {
                return room_.admitEarlierRun(owner, address, ClassRoom::Clock::now());
              }),
      report_(std::make_unique<ReportKeeper>(setup_.folder, reportOptions(setup_.sectionNames), [this] {
        const std::scoped_lock lock(transportGuard_);
        if (transport_) transport_->wakeStreams();
      })) {}

// The report's thread ends first: it may wake the streams of the transport.
ClassServer::~ClassServer() { report_.reset(); }

Result<int> ClassServer::start(const std::string& address, int port) {
  teacher_ = std::make_unique<TeacherHandlers>(setup_.key, room_, *report_);
  students_ = std::make_unique<StudentHandlers>(setup_.site, room_, intake_, log_, *report_,
                                                [this] { transport_->wakeStreams(); });
  routes_ = std::make_unique<ClassRoutes>(*students_, *teacher_);
  {
    const std::scoped_lock lock(transportGuard_);
    transport_ = std::make_unique<HttpTransport>(*routes_, setup_.bounds);
  }
  Result<int> taken = transport_->start(address, port);
  if (taken) lock_.notePort(*taken);
  return taken;
}

void ClassServer::setStudentAddresses(std::vector<std::string> addresses) {
  teacher_->setStudentAddresses(std::move(addresses));
}

void ClassServer::serveUntilStopped() { transport_->serveUntilStopped(); }

void ClassServer::stop() { transport_->stop(); }

}  // namespace manyfold
