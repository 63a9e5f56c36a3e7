// The class server over HTTP, against tiny servers of the test's own on loopback (cpp-httplib, free ports):
// the address is checked, a file arrives byte for byte and only 200 confirms it, a server that is down at
// first gets the files later from the worker, and the files that never arrived are told at the end.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/background_sender.h"
#include "platform/class_client_loader.h"
#include "platform/http_class_server.h"
#include "scorefile/same_run.h"

namespace {

using manyfold::ClassServerAddress;
using manyfold::ResultCode;
using namespace std::chrono_literals;
const std::string kRun = "0123456789abcdef0123456789abcdef";

TEST(ClassServerAddressTest, OnlyPlainHttpAddressesAreTaken) {
  struct Case {
    std::string url;
    ClassServerAddress address;  // when taken
    std::string problem;         // the start of the problem when refused
  };
  const Case cases[] = {
      {"http://10.0.0.5:8080/", {"10.0.0.5", 8080, "/"}, ""},
      {"http://teacher-pc.local", {"teacher-pc.local", 80, "/"}, ""},
      {"http://10.0.0.5:8080/class/7b", {"10.0.0.5", 8080, "/class/7b/"}, ""},
      {"http://[fe80::1]:9000/", {"fe80::1", 9000, "/"}, ""},
      {"https://10.0.0.5/", {}, "the class server speaks plain http on the school's network, not https"},
      {"ftp://10.0.0.5/", {}, "the class server's address must begin with http://"},
      {"10.0.0.5:8080", {}, "the class server's address must begin with http://"},
      {"http://", {}, "the address names no computer"},
      {"http://10.0.0.5:99999/", {}, "\"99999\" is not a port from 1 to 65535"},
      {"http://10.0.0.5:/", {}, "the port after \":\" is missing"},
      {"http://teacher:secret@10.0.0.5/", {}, "the class server's address may not hold a user name"},
      {"http://10.0.0.5/?key=1", {}, "the class server's address may hold no query"},
      {"http://ev il/", {}, "\"ev il\" is not a computer's name or address"},
  };
  for (const Case& c : cases) {
    const auto parsed = manyfold::parseClassServerAddress(c.url);
    if (c.problem.empty()) {
      EXPECT_EQ(parsed.value, c.address) << c.url << ": " << parsed.problem;
    } else {
      EXPECT_EQ(parsed.value, std::nullopt) << c.url;
      EXPECT_TRUE(parsed.problem.starts_with(c.problem)) << c.url << ": " << parsed.problem;
    }
  }
}

TEST(ClassClientModuleTest, TheModuleIsLookedForWhereItIsInstalledThenBesideTheProgram) {
  struct Case {
    const char* program;
    const char* installedFolder;
    std::filesystem::path installed;
  };
  const Case cases[] = {
      {"/usr/bin/manyfold", "../lib/x86_64-linux-gnu/manyfold",
       "/usr/lib/x86_64-linux-gnu/manyfold/manyfold-class-client.so"},
      {"/opt/manyfold/manyfold", "modules", "/opt/manyfold/modules/manyfold-class-client.so"},
  };
  for (const Case& testCase : cases) {
    const std::filesystem::path program = testCase.program;
    const auto places = manyfold::classClientModulePlaces(program, testCase.installedFolder);
    ASSERT_EQ(places.size(), 2u) << testCase.program;
    EXPECT_EQ(places[0], testCase.installed) << testCase.program;
    EXPECT_EQ(places[1], program.parent_path() / "manyfold-class-client.so") << testCase.program;
  }
}

// A port of the loopback address that no one listens on now; 0 when none could be found.
int freePort() {
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  const bool found = probe >= 0 && ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  if (probe >= 0) ::close(probe);
  return found ? ntohs(address.sin_port) : 0;
}

// A class server of the test's own on loopback: it keeps every body posted to /class/api/scores and answers
// with `status` and the protocol's JSON, or with `body` when one is given (another web service); a progress
// note it answers with `status` and `body`.
class TestServer {
 public:
  explicit TestServer(int answer = 200, const std::string& body = {}) : status(answer) {
    server_.Post("/class/api/scores", [this, body](const httplib::Request& request, httplib::Response& response) {
      const std::lock_guard lock(mutex_);
      bodies_.push_back(request.body);
      contentTypes_.push_back(request.get_header_value("Content-Type"));
      runs_.push_back(request.get_header_value("X-Manyfold-Run"));
      response.status = status;
      if (!location.empty()) response.set_header("Location", location);
      const std::string json = status == 200 ? R"({"saved":"CBRENAX.KVX"})" : R"({"error":"not a score file"})";
      response.set_content(body.empty() ? json : body, body.empty() ? "application/json" : "text/plain");
    });
    server_.Post("/class/api/progress", [this, body](const httplib::Request&, httplib::Response& response) {
      response.status = status;
      if (status != 204) response.set_content(body, "application/json");
    });
  }
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;
  ~TestServer() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

  // Starts listening on `port` (0: any free one) and gives the port.
  int start(int port = 0) {
    port_ = port == 0 ? server_.bind_to_any_port("127.0.0.1") : (server_.bind_to_port("127.0.0.1", port) ? port : -1);
    if (port_ > 0) thread_ = std::thread([this] { server_.listen_after_bind(); });
    return port_;
  }

  std::vector<std::string> bodies() {
    const std::lock_guard lock(mutex_);
    return bodies_;
  }
  std::vector<std::string> contentTypes() {
    const std::lock_guard lock(mutex_);
    return contentTypes_;
  }
  std::vector<std::string> runs() {
    const std::lock_guard lock(mutex_);
    return runs_;
  }

  int status;
  std::string location;  // sent with the answer when set: a redirect

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = -1;
  std::mutex mutex_;
  std::vector<std::string> bodies_;
  std::vector<std::string> contentTypes_;
  std::vector<std::string> runs_;
};

manyfold::HttpClassServer clientFor(int port) {
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/class/";
  return {url, *manyfold::parseClassServerAddress(url).value, kRun};
}

// Waits, for a slow machine's sake up to 20 seconds, until `done` holds.
template <typename Condition>
bool eventually(Condition done) {
  const auto giveUp = std::chrono::steady_clock::now() + 20s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

TEST(HttpClassServerTest, AFileArrivesWholeWithItsRunAndOnlySavedNameConfirmsIt) {
  const std::string bytes = std::string("CBRENAX.KVX   04-02-1997\r\n") + std::string(5000, 'x') + '\0' + "\xff\r\n";
  struct Case {
    int status;
    std::string body;
    bool again;  // false: confirmed (Ok) or never (Refused)
    ResultCode code;
    std::string reason;
  };
  const std::string kOther =
      "the answer at this address confirms nothing (no {\"saved\": NAME}); is it the class server?";
  for (const Case& c :
       {Case{200, "", false, ResultCode::Ok, ""}, Case{200, "hello", true, ResultCode::Failed, kOther},
        Case{200, R"({"saved":""})", true, ResultCode::Failed, kOther},
        Case{200, R"({"saved":5})", true, ResultCode::Failed, kOther},
        Case{200, R"({"name":"CBRENAX.KVX"})", true, ResultCode::Failed, kOther},
        Case{201, R"({"saved":"CBRENAX.KVX"})", true, ResultCode::Failed, "the class server answered 201"},
        Case{400, "", false, ResultCode::Refused, "the class server answered 400: not a score file"},
        Case{422, "", false, ResultCode::Refused, "the class server answered 422: not a score file"},
        Case{413, "", false, ResultCode::Refused, "the class server answered 413: not a score file"},
        Case{408, "", true, ResultCode::Failed, "the class server answered 408: not a score file"},
        Case{429, "", true, ResultCode::Failed, "the class server answered 429: not a score file"},
        Case{507, "", true, ResultCode::Failed, "the class server answered 507: not a score file"},
        Case{404, "", true, ResultCode::Failed, "the class server answered 404: not a score file"},
        // What the server says is shown on the lesson's screen: only its printable characters.
        Case{400, "{\"error\":\"bad\x1b[2J\x07\xff file~\"}", false, ResultCode::Refused,
             "the class server answered 400: bad[2J file~"}}) {
    TestServer server(c.status, c.body);
    const int port = server.start();
    ASSERT_GT(port, 0);
    manyfold::HttpClassServer client = clientFor(port);
    const manyfold::Status sent = client.send(bytes);
    EXPECT_EQ(sent.code(), c.code) << c.status << " " << c.body;
    EXPECT_EQ(manyfold::sendAgain(sent), c.again) << c.status << " " << c.body;
    EXPECT_EQ(sent.message(), c.reason) << c.status << " " << c.body;
    EXPECT_EQ(server.bodies(), std::vector<std::string>{bytes}) << c.status;
    EXPECT_EQ(server.contentTypes(), std::vector<std::string>{"application/octet-stream"}) << c.status;
    EXPECT_EQ(server.runs(), std::vector<std::string>{kRun}) << c.status;
  }
  const int freeOne = freePort();
  ASSERT_GT(freeOne, 0);
  manyfold::HttpClassServer nobody = clientFor(freeOne);
  const manyfold::Status down = nobody.send(bytes);
  EXPECT_TRUE(manyfold::sendAgain(down));
  EXPECT_TRUE(down.message().starts_with("cannot reach the class server: ")) << down.message();
}

// Only the class server's {"stop": true} stops a native lesson; an answer without one, or no answer, never.
TEST(HttpClassServerTest, OnlyAnAnswerThatAsksForAStopStopsTheLesson) {
  struct Case {
    int status;
    std::string body;
    ResultCode code;
    bool stop;
  };
  for (const Case& c :
       {Case{200, R"({"stop":true})", ResultCode::Ok, true}, Case{200, R"({"stop":false})", ResultCode::Ok, false},
        Case{204, "", ResultCode::Ok, false}, Case{200, R"({"stopped":true})", ResultCode::Ok, false},
        Case{200, "[true]", ResultCode::Ok, false}, Case{200, R"({"stop":"yes"})", ResultCode::Ok, false},
        Case{200, "<html>a portal's page</html>", ResultCode::Ok, false},
        Case{500, R"({"error":"full"})", ResultCode::Failed, false}}) {
    TestServer server(c.status, c.body);
    const int port = server.start();
    ASSERT_GT(port, 0);
    const manyfold::Result<bool> stop = clientFor(port).sendNote(R"({"lesson":"x"})");
    EXPECT_EQ(stop.code(), c.code) << c.status << " " << c.body << ": " << stop.message();
    EXPECT_EQ(stop && *stop, c.stop) << c.status << " " << c.body;
  }
}

// A redirect could take the file to another machine, whose 200 would then confirm it.
TEST(HttpClassServerTest, ARedirectIsNotFollowedAndConfirmsNothing) {
  TestServer elsewhere;
  const int elsewherePort = elsewhere.start();
  ASSERT_GT(elsewherePort, 0);
  TestServer redirecting(307);
  redirecting.location = "http://127.0.0.1:" + std::to_string(elsewherePort) + "/class/api/scores";
  const int port = redirecting.start();
  ASSERT_GT(port, 0);
  manyfold::HttpClassServer client = clientFor(port);
  const manyfold::Status sent = client.send("CBRENAX.KVX SCORES\r\n");
  EXPECT_TRUE(manyfold::sendAgain(sent)) << sent.message();
  EXPECT_TRUE(sent.message().starts_with("the class server answered 307")) << sent.message();
  EXPECT_TRUE(elsewhere.bodies().empty());
}

TEST(HttpClassServerTest, EveryStartMakesARunIdOfItsOwn) {
  const std::string first = manyfold::makeRunId();
  EXPECT_TRUE(manyfold::isRunId(first)) << first;
  EXPECT_NE(first, manyfold::makeRunId());
}

TEST(BackgroundSenderTest, AnotherWebServiceThatAnswersTwoHundredLeavesTheFileNotSent) {
  TestServer hello(200, "hello");
  const int port = hello.start();
  ASSERT_GT(port, 0);
  manyfold::HttpClassServer client = clientFor(port);
  manyfold::BackgroundSender sender(client, {20ms, 100ms});
  sender.send("CBRENAX.KVX", "SCORES");
  ASSERT_TRUE(eventually([&] { return hello.bodies().size() >= 2; })) << "the file is sent again";
  const std::vector<manyfold::UnsentFile> unsent = sender.finish(1s);
  ASSERT_EQ(unsent.size(), 1u);
  EXPECT_EQ(unsent[0].name, "CBRENAX.KVX");
  EXPECT_NE(unsent[0].reason.find("confirms nothing"), std::string::npos) << unsent[0].reason;
}

TEST(BackgroundSenderTest, AServerThatIsDownAtFirstGetsEveryFileLater) {
  const int port = freePort();
  ASSERT_GT(port, 0);
  manyfold::HttpClassServer client = clientFor(port);
  manyfold::BackgroundSender sender(client, {20ms, 100ms});
  sender.send("CBRENAX.KVX", "FIRST SAVE\r\n");
  sender.send("CBRENAX-2.KVX", "ANOTHER STUDENT\r\n");
  TestServer server;
  ASSERT_EQ(server.start(port), port) << "the port was taken meanwhile";
  ASSERT_TRUE(eventually([&] { return server.bodies().size() == 2; }));
  sender.send("CBRENAX.KVX", "SECOND SAVE\r\n");
  ASSERT_TRUE(eventually([&] { return server.bodies().size() == 3; }));
  EXPECT_EQ(server.bodies(), (std::vector<std::string>{"FIRST SAVE\r\n", "ANOTHER STUDENT\r\n", "SECOND SAVE\r\n"}));
  EXPECT_TRUE(sender.finish(1s).empty());
}

TEST(BackgroundSenderTest, TheEndTellsEveryFileThatNeverArrived) {
  TestServer refusing(400);
  const int refusingPort = refusing.start();
  ASSERT_GT(refusingPort, 0);
  manyfold::HttpClassServer refused = clientFor(refusingPort);
  manyfold::BackgroundSender refusedSender(refused, {20ms, 100ms});
  refusedSender.send("NOTES.KVX", "NOTES");
  ASSERT_TRUE(eventually([&] { return refusing.bodies().size() == 1; }));
  EXPECT_EQ(
      refusedSender.finish(1s),
      (std::vector<manyfold::UnsentFile>{{"NOTES.KVX", "refused: the class server answered 400: not a score file"}}));
  EXPECT_EQ(refusing.bodies().size(), 1u) << "a refused file is not sent again";

  const int freeOne = freePort();
  ASSERT_GT(freeOne, 0);
  manyfold::HttpClassServer nobody = clientFor(freeOne);
  manyfold::BackgroundSender sender(nobody, {1h, 1h});
  sender.send("CBRENAX.KVX", "SCORES");
  const std::vector<manyfold::UnsentFile> unsent = sender.finish(1s);
  ASSERT_EQ(unsent.size(), 1u);
  EXPECT_EQ(unsent[0].name, "CBRENAX.KVX");
  EXPECT_TRUE(unsent[0].reason.starts_with("cannot reach the class server: ")) << unsent[0].reason;
}

}  // namespace
