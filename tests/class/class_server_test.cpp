// The real manyfold-class over HTTP on 127.0.0.1: what a student's machine may fetch and send, what the
// teacher's key opens, what is refused with nothing written, and a server killed and started again.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "class/class_files.h"
#include "class/class_server_process.h"
#include "class/raw_connection.h"
#include "harness/lesson_script.h"
#include "harness/temporary_folder.h"
#include "report/html_page.h"

namespace {

using manyfold::testing::ClassServerProcess;
using manyfold::testing::connectFrom;
using manyfold::testing::scoreFileBytes;
using manyfold::testing::TemporaryFolder;

// Every name under the folder but the server's own two (its lock and its upload log).
std::vector<std::string> folderNames(const std::filesystem::path& folder) {
  // The walk goes into subfolders and lists the folders themselves too, so a kept earlier run
  // shows as two names, "earlier" and "earlier/CBRENAX.KVX". Names are relative to the folder, so
  // the two left out are skipped at its top level only.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = std::filesystem::relative(entry.path(), folder).string();
    if (name != ".manyfold-class.lock" && name != "uploads.log") names.push_back(name);
  }
  // The order in which a directory is walked is unspecified; sorting lets the tests compare the
  // names with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

std::string fileBytes(const std::filesystem::path& path) {
  // Binary, so that the CR LF line ends come back as they are stored. A file that cannot be opened
  // gives an empty string instead of an error, which then fails the comparison with the expected
  // bytes.
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Gives each test a server process and a folder of its own, so that no test sees another's
// uploads. Tests that need extra options, a restart or a prepared folder start a
// ClassServerProcess themselves instead.
class ClassServerTest : public ::testing::Test {
 protected:
  // server_ returns from its constructor only once the server has printed its teacher line, so the
  // port handed to client_ is already the real one. A server that does not start throws here, and
  // the test fails before its body runs.
  ClassServerTest() : server_(MANYFOLD_CLASS_PROGRAM, folder_.path()), client_("127.0.0.1", server_.port()) {
    client_.set_read_timeout(10, 0);
  }

  // Sends the bytes as the whole body, with no form around them. No run id goes along unless the
  // test gives it in `headers`.
  httplib::Result upload(const std::string& bytes, const std::string& path = "/api/scores",
                         const httplib::Headers& headers = {}) {
    return client_.Post(path, headers, bytes, "application/octet-stream");
  }
  // The key starts the query, so a caller adds further parameters with "&", as the student page's
  // test does.
  std::string withKey(const std::string& path) const { return path + "?key=" + server_.key(); }

  // The order of these three matters: members are built in the order declared, the server needs
  // the folder's path and the client the server's port. They are destroyed in reverse, so the
  // server has ended before folder_ goes.
  TemporaryFolder folder_{"class-server"};
  ClassServerProcess server_;
  httplib::Client client_;
};

TEST_F(ClassServerTest, AStudentsMachineGetsTheLessonsFilesCompressedAndNothingElse) {
  const httplib::Result answer = client_.Get("/api/class");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, R"({"classServer":1,"room":{}})");

  httplib::Client plain("127.0.0.1", server_.port());
  // The client would otherwise unpack a gzip body itself, and the sizes compared below would both
  // be of the unpacked file.
  plain.set_decompress(false);
  for (const char* path : {"/", "/index.html", "/manyfold.js", "/manyfold.wasm", "/manyfold.wasm.js",
                           "/service_worker.js", "/manifest.webmanifest", "/icon-192.png", "/icon-512.png"}) {
    const httplib::Result packed = plain.Get(path, {{"Accept-Encoding", "gzip, deflate"}});
    const httplib::Result whole = plain.Get(path);
    ASSERT_TRUE(packed && whole) << path;
    EXPECT_EQ(packed->status, 200) << path;
    EXPECT_EQ(packed->get_header_value("Content-Encoding"), "gzip") << path;
    EXPECT_EQ(whole->get_header_value("Content-Encoding"), "") << path;
    EXPECT_LT(packed->body.size(), whole->body.size()) << path;
  }
  // Only the status and a non-empty body are asked of this one; whether it comes compressed is
  // left open.
  const httplib::Result words = plain.Get("/manyfold-speech.bin");
  ASSERT_TRUE(words);
  EXPECT_EQ(words->status, 200);
  EXPECT_FALSE(words->body.empty());
  // The score file has to be there first: a 404 for /CBRENAX.KVX then shows that the server will
  // not give out a file that exists, not merely that there was none to find.
  ASSERT_EQ(upload(scoreFileBytes("BRENAX.1", "OPC", {5}))->status, 200);
  std::filesystem::create_directory(folder_.path() / "earlier");
  for (const char* path : {"/CBRENAX.KVX", "/earlier/", "/earlier/CBRENAX.KVX", "/../CBRENAX.KVX", "/%2e%2e/etc/passwd",
                           "/index.html/../CBRENAX.KVX", "/api/", "/api/scores"}) {
    const httplib::Result answer = client_.Get(path);
    ASSERT_TRUE(answer) << path;
    EXPECT_EQ(answer->status, 404) << path;
    // The refusal itself must not give the student's name away either.
    EXPECT_EQ(answer->body.find("BRENAX"), std::string::npos) << path;
  }
}

TEST_F(ClassServerTest, TheTeachersAddressesNeedTheKey) {
  ASSERT_EQ(upload(scoreFileBytes("BRENAX.1", "OPC", {5}))->status, 200);
  // As long as the real key, so that it is refused for its content and not for its length. The
  // queries below also try the reverse, the real key with one character too many.
  const std::string wrongKey = std::string(server_.key().size(), '0');
  for (const char* path : {"/teacher", "/teacher/events", "/teacher/scores.zip", "/teacher/student-qr.svg",
                           "/teacher/report", "/teacher/report.js", "/teacher/page.js", "/teacher/anything"}) {
    for (const std::string& query :
         {std::string{}, std::string("?key="), "?key=" + wrongKey, "?key=" + server_.key() + "0"}) {
      const httplib::Result answer = client_.Get(path + query);
      ASSERT_TRUE(answer) << path << query;
      // Even /teacher/anything is answered 403 and not 404, so without the key nobody learns which
      // addresses exist under /teacher.
      EXPECT_EQ(answer->status, 403) << path << query;
      EXPECT_EQ(answer->body.find("BRENAX"), std::string::npos) << path << query;
    }
  }
  // The teacher's address sets the key in a cookie and leads on to an address without it.
  const httplib::Result opened = client_.Get(withKey("/teacher"));
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->status, 303);
  EXPECT_EQ(opened->get_header_value("Location"), "/teacher");
  // Compared whole, since each attribute carries a rule: Path keeps the cookie off the students'
  // addresses, HttpOnly keeps it from scripts in the page, and SameSite=Strict keeps a browser
  // from sending it with requests that come from other sites.
  EXPECT_EQ(opened->get_header_value("Set-Cookie"),
            "manyfold-teacher=" + server_.key() + "; Path=/teacher; HttpOnly; SameSite=Strict");
  // The client keeps no cookies of its own, so the one just set is sent by hand. This request has
  // no key in its address, which shows that the cookie alone opens the page.
  const httplib::Result page = client_.Get("/teacher", {{"Cookie", "manyfold-teacher=" + server_.key()}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->body.find(server_.key()), std::string::npos) << "the page shows no key";
  // rfind with position 0 looks at the very start only, so this is a "starts with" check: the rest
  // of the policy may change without breaking the test. The same form is used for the other
  // headers and answers below.
  EXPECT_EQ(page->get_header_value("Content-Security-Policy").rfind("default-src 'self'", 0), 0U);
  EXPECT_EQ(page->body.find("<script>"), std::string::npos) << "no inline script";
  const httplib::Result report = client_.Get(withKey("/teacher/report"));
  ASSERT_TRUE(report);
  EXPECT_NE(report->body.find("BRENAX.1"), std::string::npos);
  // Stricter than the teacher's page: the report starts from 'none', so whatever it loads has to
  // be allowed by name.
  EXPECT_EQ(report->get_header_value("Content-Security-Policy").rfind("default-src 'none'", 0), 0U);
  // The report's sorting script is no inline one (the policy would block it) but served beside it.
  EXPECT_EQ(report->body.find("<script>"), std::string::npos);
  EXPECT_NE(report->body.find("<script src=\"report.js\""), std::string::npos);
  const httplib::Result script = client_.Get(withKey("/teacher/report.js"));
  ASSERT_TRUE(script);
  EXPECT_EQ(script->body, manyfold::reportPageScript());
  const httplib::Result archive = client_.Get(withKey("/teacher/scores.zip"));
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->status, 200);
  // A zip archive's entries begin with the letters PK, so this tells an archive from an error page
  // without unpacking it.
  EXPECT_EQ(archive->body.substr(0, 2), "PK");
  const httplib::Result qr = client_.Get(withKey("/teacher/student-qr.svg"));
  ASSERT_TRUE(qr);
  EXPECT_EQ(qr->body.rfind("<svg", 0), 0U);
}

TEST_F(ClassServerTest, AnUploadThatIsNotAScoreFileIsRefusedWithItsReasonAndNothingIsWritten) {
  const std::string good = scoreFileBytes("BRENAX.1", "OPC", {5});
  struct Case {
    std::string what;
    std::string path;
    std::string bytes;
    std::string contentType;
    int status;
    std::string reasonPart;
  };
  // In each case a single thing is wrong, so the status points to the check that refused it. An
  // empty reasonPart is found in whatever body comes back, so for the two 404s only the status
  // counts.
  const std::vector<Case> cases{
      {"not a score file", "/api/scores", "GIF89a not a score file", "application/octet-stream", 422,
       "not a score file"},
      {"a score file cut short", "/api/scores", good.substr(0, 300), "application/octet-stream", 422,
       "not a score file"},
      {"text instead of the bytes", "/api/scores", good, "text/plain", 415, "octet-stream"},
      {"a path after the address", "/api/scores/../../evil.KVX", good, "application/octet-stream", 404, ""},
      {"a file name as the path", "/CBRENAX.KVX", good, "application/octet-stream", 404, ""},
      {"a progress note that is not JSON", "/api/progress", "lesson=1", "application/json", 400, "JSON"},
  };
  for (const Case& c : cases) {
    const httplib::Result answer = client_.Post(c.path, c.bytes, c.contentType);
    ASSERT_TRUE(answer) << c.what;
    EXPECT_EQ(answer->status, c.status) << c.what;
    EXPECT_NE(answer->body.find(c.reasonPart), std::string::npos) << c.what << ": " << answer->body;
    // Checked after each case and not once at the end, so a file written by mistake is reported
    // under the case that wrote it.
    EXPECT_TRUE(folderNames(folder_.path()).empty()) << c.what;
  }
  // The client's names and paths are never used: the file is named from its own header.
  const httplib::Result named =
      upload(good, "/api/scores?name=../evil.KVX&file=x.KVX",
             {{"Content-Disposition", "attachment; filename=\"../../evil.KVX\""}, {"X-File-Name", "/tmp/evil.KVX"}});
  ASSERT_TRUE(named);
  EXPECT_EQ(named->status, 200);
  // The name comes from the section's last letter and the login up to its dot: section OPC and
  // login BRENAX.1 give C + BRENAX + .KVX. In the same way ANNA in OPA becomes AANNA.KVX further
  // down.
  EXPECT_EQ(named->body, R"({"saved":"CBRENAX.KVX"})");
  EXPECT_EQ(folderNames(folder_.path()), std::vector<std::string>{"CBRENAX.KVX"});
  // Where the query's ../evil.KVX would land if it were followed. The listing above looks only
  // inside the folder and would not show it.
  EXPECT_FALSE(std::filesystem::exists(folder_.path().parent_path() / "evil.KVX"));
}

// Through the server's own answers: what no lesson writes is 422 and writes nothing, each header a stop
// during sign-in leaves is taken (never as a hidden file), and two runs of the same answers are two files.
TEST_F(ClassServerTest, OnlyWhatALessonWritesIsTakenAndTwoRunsOfTheSameAnswersAreKeptApart) {
  const std::string good = scoreFileBytes("BRENAX.1", "OPC", {5});
  std::string lfOnly = good;
  // Takes out just the carriage returns; the text of the lines is the same, so a refusal can only
  // be about the line ends.
  std::erase(lfOnly, '\r');
  std::string renamed = good;
  // "CBRENAX.KVX" and "XBRENAX.KVX" are both 11 characters, so nothing after the name moves. Only
  // the name now disagrees with the login and section in the file.
  renamed.replace(0, 11, "XBRENAX.KVX");
  struct Case {
    std::string what;
    std::string bytes;
    int status;
    std::string savedName;  // for a 200
  };
  // The second case cuts the last four bytes and puts a line end back, so the file is short and
  // yet ends properly. The last two show the names of a stopped sign-in: with no section the name
  // is just BRENAX.KVX, and a section ending in a dot puts "_" in front, where the dot itself
  // would have made a hidden file.
  const std::vector<Case> cases{
      {"LF only", lfOnly, 422, ""},
      {"100 lines", good.substr(0, good.size() - 4) + "\r\n", 422, ""},
      {"a header that names another file", renamed, 422, ""},
      {"a stop at a login of 9 characters", scoreFileBytes("BRENAX.03", "", {0}), 200, "BRENAX.KVX"},
      {"a stop at a section ending in a dot", scoreFileBytes("BRENAX.0", "OP.", {0}), 200, "_BRENAX.KVX"},
  };
  for (const Case& c : cases) {
    const httplib::Result answer = upload(c.bytes);
    ASSERT_TRUE(answer) << c.what;
    EXPECT_EQ(answer->status, c.status) << c.what << ": " << answer->body;
    if (c.status == 200) {
      EXPECT_EQ(answer->body, R"({"saved":")" + c.savedName + R"("})") << c.what;
      EXPECT_EQ(fileBytes(folder_.path() / c.savedName), c.bytes) << c.what;
      // Taken away again so that the check for an empty folder below holds for accepted files too,
      // and the next case starts with nothing there.
      std::filesystem::remove(folder_.path() / c.savedName);
    }
    EXPECT_TRUE(folderNames(folder_.path()).empty()) << c.what;
  }
  // The run id is the sole difference between the uploads below; the bytes are the same. Two ids
  // must therefore give two files, while the same id sent twice must not give a third.
  const httplib::Headers firstRun{{"X-Manyfold-Run", std::string(32, 'a')}};
  const httplib::Headers secondRun{{"X-Manyfold-Run", std::string(32, 'b')}};
  EXPECT_EQ(upload(good, "/api/scores", firstRun)->body, R"({"saved":"CBRENAX.KVX"})");
  EXPECT_EQ(upload(good, "/api/scores", secondRun)->body, R"({"saved":"CBRENAX.KVX"})");
  // The first run sent again is answered with the place of its file in earlier/. It must not come
  // back as the latest lesson in place of the second run's file.
  EXPECT_EQ(upload(good, "/api/scores", firstRun)->body, R"({"saved":"earlier/CBRENAX.KVX"})");
  EXPECT_EQ(folderNames(folder_.path()), (std::vector<std::string>{"CBRENAX.KVX", "earlier", "earlier/CBRENAX.KVX"}));
}

TEST_F(ClassServerTest, TwoStudentsOfOneFileNameBothKeepTheirFiles) {
  const std::string first = scoreFileBytes("BRENAX.1", "OPC", {5});
  const std::string second = scoreFileBytes("BRENAX.2", "OPC", {8});
  EXPECT_EQ(upload(first)->body, R"({"saved":"CBRENAX.KVX"})");
  // Both logins shorten to BRENAX, so both files would be CBRENAX.KVX. The second student gets the
  // next free number, and the check below makes sure that the first student's file was not
  // touched.
  EXPECT_EQ(upload(second)->body, R"({"saved":"CBRENAX-2.KVX"})");
  EXPECT_EQ(fileBytes(folder_.path() / "CBRENAX.KVX"), first);
  EXPECT_EQ(fileBytes(folder_.path() / "CBRENAX-2.KVX"), second);
  const httplib::Result report = client_.Get(withKey("/teacher/report"));
  ASSERT_TRUE(report);
  EXPECT_NE(report->body.find("BRENAX.1"), std::string::npos);
  EXPECT_NE(report->body.find("BRENAX.2"), std::string::npos);
}

// The server keeps the folder's names; this test is the other program that changes the folder under it, as
// a native lesson saving into the class folder, or the teacher tidying it, would.
TEST_F(ClassServerTest, WhatAnotherProgramPutsIntoOrTakesFromTheFolderWhileItServesIsSeen) {
  EXPECT_EQ(upload(scoreFileBytes("BRENAX.1", "OPC", {5}))->body, R"({"saved":"CBRENAX.KVX"})");
  const std::string native = scoreFileBytes("BRENAX.2", "OPC", {8});
  std::ofstream(folder_.path() / "CBRENAX-2.KVX", std::ios::binary) << native;
  // CBRENAX.KVX is BRENAX.1's and CBRENAX-2.KVX was put there by the other program, so the next
  // free name is -3. A server that trusted only its own list of names would answer -2 here and
  // write over the native lesson's file.
  EXPECT_EQ(upload(scoreFileBytes("BRENAX.3", "OPC", {1}))->body, R"({"saved":"CBRENAX-3.KVX"})");
  // The file that the other program left is recognised as this student's own: the longer lesson
  // replaces it under its name instead of being given -4.
  EXPECT_EQ(upload(scoreFileBytes("BRENAX.2", "OPC", {8, 9}))->body, R"({"saved":"CBRENAX-2.KVX"})");
  std::filesystem::remove(folder_.path() / "CBRENAX.KVX");
  // The name that was removed is free again, and a different student may get it.
  EXPECT_EQ(upload(scoreFileBytes("BRENAX.4", "OPC", {2}))->body, R"({"saved":"CBRENAX.KVX"})");
  // "-" sorts before ".", which is why the numbered names come first. No "earlier" is expected,
  // although BRENAX.2's file was replaced; these uploads carry no run id.
  EXPECT_EQ(folderNames(folder_.path()), (std::vector<std::string>{"CBRENAX-2.KVX", "CBRENAX-3.KVX", "CBRENAX.KVX"}));
}

// Each student's printable page is made when it is asked for; the zip is named after the folder and the day.
TEST_F(ClassServerTest, AStudentsPageAndTheZipAreTheClasss) {
  ASSERT_EQ(upload(scoreFileBytes("BRENAX.1", "OPC", {5}))->status, 200);
  const httplib::Result page = client_.Get(withKey("/teacher/student") + "&section=OPC&login=BRENAX.1");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("BRENAX.1"), std::string::npos);
  EXPECT_EQ(page->get_header_value("Content-Security-Policy").rfind("default-src 'none'", 0), 0U);
  // The section exists and the login does not, so the 404 is about the student and not the
  // address.
  EXPECT_EQ(client_.Get(withKey("/teacher/student") + "&section=OPC&login=NOBODY")->status, 404);
  const httplib::Result report = client_.Get(withKey("/teacher/report"));
  ASSERT_TRUE(report);
  EXPECT_NE(report->body.find("student?id="), std::string::npos) << "the class page leads to each student's page";
  const httplib::Result archive = client_.Get(withKey("/teacher/scores.zip"));
  ASSERT_TRUE(archive);
  const std::string disposition = archive->get_header_value("Content-Disposition");
  // regex_match has to match the whole header, so a quote or a slash in the file name would fail
  // it. The day is four, two and two digits.
  EXPECT_TRUE(std::regex_match(disposition,
                               std::regex("attachment; filename=\"[A-Za-z0-9._-]+-[0-9]{4}-[0-9]{2}-[0-9]{2}\\.zip\"")))
      << disposition;
}

TEST_F(ClassServerTest, TheTeachersEventsTellWhoIsUnderWay) {
  httplib::Client notes("127.0.0.1", server_.port());
  const std::string note = R"({"lesson":"lesson-0123456789ab","login":"BRENAX.0","section":"OPC","item":12,"score":7})";
  // 204 means that the note was taken and there is nothing to tell the lesson; a stop would come
  // as a 200 with a body.
  ASSERT_EQ(notes.Post("/api/progress", note, "application/json")->status, 204);
  std::string events;
  // The stream stays open for later events, so the client has to end it: returning false from the
  // receiver breaks off the request. The result of Get is then an error even when all went well,
  // which is why only the collected text is checked.
  client_.Get(withKey("/teacher/events"), [&](const char* data, std::size_t length) {
    events.append(data, length);
    // A blank line ends an event in a server-sent stream. The search runs over all the text so
    // far, because an event may arrive in several pieces.
    return events.find("\n\n") == std::string::npos;  // the first event is enough
  });
  EXPECT_NE(events.find("event: room\n"), std::string::npos) << events;
  EXPECT_NE(events.find(R"("login":"BRENAX.0")"), std::string::npos) << events;
  EXPECT_NE(events.find(R"("item":12)"), std::string::npos) << events;
  EXPECT_NE(events.find(R"("state":"working")"), std::string::npos) << events;
}

// The teacher's page is told the class's figures and tomorrow's lesson from the report, and the sections by
// the school's names, once an upload has been folded in.
TEST(ClassServerRoomTest, TheTeachersPageHasTheReportsFiguresTomorrowsLessonAndTheSectionsNames) {
  TemporaryFolder folder{"class-server-room"};
  // Started here rather than by the fixture, because the section's name has to be given on the
  // command line.
  ClassServerProcess server(MANYFOLD_CLASS_PROGRAM, folder.path(), {"--section-name", "OPC=7B"});
  httplib::Client client("127.0.0.1", server.port());
  client.set_read_timeout(10, 0);
  // BEACH spelled "S" at the first try.
  const std::string file =
      scoreFileBytes("BRENAX.1", "OPC", {1}, "10:00:00", manyfold::script::logSeed(1) + " 2 WRONG// 1 RIGHT//");
  const httplib::Result uploaded = client.Post("/api/scores", file, "application/octet-stream");
  ASSERT_EQ(uploaded->status, 200) << uploaded->body;
  const std::vector<std::string> wanted = {R"("sections":{"OPC":"7B"})", "1 student in the folder", R"("tomorrow":[)",
                                           "BEACH"};
  // The parts may come in different events, so they are looked for in all the text received so far
  // and in no particular order.
  const auto hasAll = [&wanted](const std::string& text) {
    return std::all_of(wanted.begin(), wanted.end(),
                       [&text](const std::string& part) { return text.find(part) != std::string::npos; });
  };
  std::string events;
  // The upload is answered before its figures need be on the page, so the first event may lack
  // them. The test reads on until all parts have come or 20 seconds have passed.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  httplib::Client stream("127.0.0.1", server.port());
  stream.set_read_timeout(10, 0);
  stream.Get("/teacher/events?key=" + server.key(), [&](const char* data, std::size_t length) {
    events.append(data, length);
    // The deadline is looked at only when data comes in; a stream that falls silent is ended by
    // the 10-second read timeout instead.
    return !hasAll(events) && std::chrono::steady_clock::now() < deadline;
  });
  EXPECT_TRUE(hasAll(events)) << events;
}

// The teacher's stop reaches a lesson in the answer to its next note; a change of the room is taken only from
// the teacher's page: with the key, as JSON, from the page's own origin.
TEST_F(ClassServerTest, TheTeachersStopReachesTheLessonAndOnlyThePageMayAskForIt) {
  httplib::Client notes("127.0.0.1", server_.port());
  const std::string note = R"({"lesson":"lesson-0123456789ab","login":"BRENAX.0","section":"OPC","item":2,"score":1})";
  // The note makes the lesson known to the room. Without it the stop below would have nobody to
  // reach and would not answer 1.
  ASSERT_EQ(notes.Post("/api/progress", note, "application/json")->status, 204);
  const std::string all = R"({"all":true})";
  struct Refused {
    const char* why;
    std::string path;
    httplib::Headers headers;
    const char* type;
    int status;
  };
  // Each request is right in all but one respect, so its status names the check that turned it
  // away. The last passes the checks of key, type and origin and fails on its content.
  for (const Refused& refused : {
           Refused{"without the key", "/teacher/stop", {}, "application/json", 403},
           Refused{"not as JSON", withKey("/teacher/stop"), {}, "text/plain", 415},
           Refused{"from another site",
                   withKey("/teacher/stop"),
                   {{"Sec-Fetch-Site", "cross-site"}},
                   "application/json",
                   403},
           Refused{"not a stop", withKey("/teacher/stop"), {}, "application/json", 400},
       }) {
    // The 400 case sends "yes" where true is expected. The others send the real stop, which would
    // take effect if their check let them through.
    const httplib::Result answer = client_.Post(
        refused.path, refused.headers, refused.status == 400 ? std::string(R"({"all":"yes"})") : all, refused.type);
    ASSERT_TRUE(answer) << refused.why;
    EXPECT_EQ(answer->status, refused.status) << refused.why;
  }
  // Still 204 and not a stop: none of the refused requests may have reached the lesson. This has
  // to come before the real stop.
  ASSERT_EQ(notes.Post("/api/progress", note, "application/json")->status, 204);
  const httplib::Result stopped =
      client_.Post(withKey("/teacher/stop"), {{"Sec-Fetch-Site", "same-origin"}}, all, "application/json");
  ASSERT_TRUE(stopped);
  EXPECT_EQ(stopped->body, R"({"reached":1})");
  // The server does not call the lesson; the stop waits until the lesson sends its next note and
  // goes out as the answer to it.
  const httplib::Result answer = notes.Post("/api/progress", note, "application/json");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, R"({"stop":true})");
}

TEST_F(ClassServerTest, TheRoomsSettingsGoToEveryPage) {
  EXPECT_EQ(client_.Get("/api/class")->body, R"({"classServer":1,"room":{}})");
  const httplib::Result set =
      client_.Post(withKey("/teacher/settings"), R"({"marker":"by-hand","motion":"reduced"})", "application/json");
  ASSERT_TRUE(set);
  EXPECT_EQ(set->status, 200);
  EXPECT_EQ(client_.Get("/api/class")->body, R"({"classServer":1,"room":{"marker":"by-hand","motion":"reduced"}})");
  // A known setting with a value it does not have, a setting that does not exist, and JSON that is
  // not an object: each has to be refused as a whole.
  for (const char* wrong : {R"({"marker":"sideways"})", R"({"colour":"red"})", R"(["marker"])"}) {
    EXPECT_EQ(client_.Post(withKey("/teacher/settings"), wrong, "application/json")->status, 400) << wrong;
  }
  ASSERT_EQ(client_.Post(withKey("/teacher/settings"), R"({"marker":""})", "application/json")->status, 200);
  // motion was "reduced" before and the last post does not name it, yet it is gone as well. A post
  // gives the room's settings anew and does not add to the earlier ones.
  EXPECT_EQ(client_.Get("/api/class")->body, R"({"classServer":1,"room":{}})");
}

TEST(ClassServerRestartTest, AServerKilledAndStartedAgainWritesNothingTwice) {
  const TemporaryFolder folder("class-restart");
  const std::string before = scoreFileBytes("ANNA", "OPA", {5});
  const std::string meanwhile = scoreFileBytes("BORIS", "OPB", {6});
  {
    ClassServerProcess server(MANYFOLD_CLASS_PROGRAM, folder.path());
    httplib::Client client("127.0.0.1", server.port());
    ASSERT_EQ(client.Post("/api/scores", before, "application/octet-stream")->status, 200);
    // SIGKILL leaves the server no chance to tidy up, so whatever it had in the folder stays for
    // the next one to find. stop gives the signal's number negated for a process ended by a
    // signal.
    EXPECT_EQ(server.stop(SIGKILL), -SIGKILL);
  }
  struct stat kept {};
  ASSERT_EQ(::stat((folder.path() / "AANNA.KVX").c_str(), &kept), 0);
  // Starting at all is part of the test: if what the killed server left behind kept a new one out,
  // this would throw.
  ClassServerProcess again(MANYFOLD_CLASS_PROGRAM, folder.path());
  httplib::Client client("127.0.0.1", again.port());
  // The pages resend what was not confirmed, and what was confirmed but looks unconfirmed to them.
  for (const std::string& file : {before, meanwhile, before, meanwhile}) {
    // `before` is already on disk from the first server and `meanwhile` is new; each is sent
    // twice, and all four must be answered 200, or a page would go on resending.
    ASSERT_EQ(client.Post("/api/scores", file, "application/octet-stream")->status, 200);
  }
  struct stat after {};
  ASSERT_EQ(::stat((folder.path() / "AANNA.KVX").c_str(), &after), 0);
  // A file written anew and renamed into place has another inode number even when its bytes are
  // the same, so comparing the bytes would not show a second write.
  EXPECT_EQ(after.st_ino, kept.st_ino) << "the file written before the kill was written again";
  EXPECT_EQ(folderNames(folder.path()), (std::vector<std::string>{"AANNA.KVX", "BBORIS.KVX"}));
  EXPECT_EQ(again.stop(SIGTERM), 0);
}

TEST(ClassServerStopTest, AnUploadInFlightWhenTheStopComesIsFinishedAndSaved) {
  const TemporaryFolder folder("class-stop");
  ClassServerProcess server(MANYFOLD_CLASS_PROGRAM, folder.path());
  const std::string file = scoreFileBytes("ANNA", "OPA", {5});
  // A bare socket, because the test has to stop halfway through the body, and an HTTP client would
  // send the body in one go.
  const int connection = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(server.port()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const std::string head =
      "POST /api/scores HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream\r\n"
      "Connection: close\r\nContent-Length: " +
      std::to_string(file.size()) + "\r\n\r\n";
  // The header promises the whole file and only half of it follows, so the server is left waiting
  // in the middle of the upload.
  const std::string firstPart = head + file.substr(0, file.size() / 2);
  ASSERT_EQ(::write(connection, firstPart.data(), firstPart.size()), static_cast<ssize_t>(firstPart.size()));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the server is reading the body
  // signal and not stop: stop waits for the process to end, while the server waits for the other
  // half, which this same thread has yet to send.
  server.signal(SIGTERM);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string rest = file.substr(file.size() / 2);
  ASSERT_EQ(::write(connection, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  std::string answer;
  char buffer[1024];
  // The request asked for Connection: close, so the read returns 0 once the answer is complete,
  // and the loop ends.
  for (ssize_t count = 0; (count = ::read(connection, buffer, sizeof buffer)) > 0;)
    answer.append(buffer, static_cast<std::size_t>(count));
  ::close(connection);
  EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0U) << answer;
  EXPECT_EQ(fileBytes(folder.path() / "AANNA.KVX"), file);
  // The process may have ended already. It has not been waited for yet, so its exit status can
  // still be collected here.
  EXPECT_EQ(server.stop(SIGTERM), 0);
}

TEST(ClassServerStartTest, AFolderThatCannotTakeScoreFilesStopsTheStartWithItsReason) {
  const TemporaryFolder folder("class-start");
  const std::filesystem::path missing = folder.path() / "missing";
  // The inner catch looks at the message and throws on. EXPECT_THROW then sees the exception, and
  // a server that did start would fail the test instead of slipping past the catch.
  EXPECT_THROW(
      {
        try {
          ClassServerProcess server(MANYFOLD_CLASS_PROGRAM, missing);
        } catch (const std::runtime_error& refused) {
          // The exception's text carries everything the server printed before it ended, so the
          // reason can be looked for in it.
          EXPECT_NE(std::string(refused.what()).find("cannot save score files in the folder"), std::string::npos)
              << refused.what();
          throw;
        }
      },
      std::runtime_error);
}

}  // namespace

namespace {

// Everything the server sends until it closes, for at most `seconds`.
std::string readAnswer(int connection, int seconds) {
  // Without a timeout a server that neither answers nor closes would hang the test. When it runs
  // out, the read fails and the loop ends as it does for a closed connection.
  timeval wait{seconds, 0};
  ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  std::string answer;
  char buffer[4096];
  for (ssize_t count = 0; (count = ::read(connection, buffer, sizeof buffer)) > 0;)
    answer.append(buffer, static_cast<std::size_t>(count));
  return answer;
}

// What the server answers to `bytes` sent on a connection of their own from another machine (127.0.0.5).
std::string answerToBytes(int port, const std::string& bytes) {
  const int connection = connectFrom("127.0.0.5", port);
  // The failures come back as words and not as an exception. No check for an HTTP status matches
  // them, and they then stand in the test's message.
  if (connection < 0) return "no connection";
  if (::write(connection, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    ::close(connection);
    return "not sent";
  }
  // The 20 seconds have to be longer than the server's own patience with a body, or the test would
  // give up before the 408 arrives.
  std::string answer = readAnswer(connection, 20);
  ::close(connection);
  return answer;
}

long residentKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // "VmRSS:" is 6 characters; stol skips the blanks after it and stops at the unit, so "VmRSS:
    // 5120 kB" gives 5120.
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return -1;
}

}  // namespace

TEST(ClassServerFolderTest, ASecondServerOnTheSameFolderRefusesToStartAndNamesTheFirst) {
  const TemporaryFolder folder("class-second");
  ClassServerProcess first(MANYFOLD_CLASS_PROGRAM, folder.path());
  try {
    ClassServerProcess second(MANYFOLD_CLASS_PROGRAM, folder.path());
    ADD_FAILURE() << "a second server started";
  } catch (const std::runtime_error& refused) {
    const std::string said = refused.what();
    // The process started by fork keeps its number through execv, so first.pid() is the number
    // that the server itself sees and writes down.
    EXPECT_NE(said.find("another class server serves this folder already (process " + std::to_string(first.pid()) +
                        ", port " + std::to_string(first.port()) + ")"),
              std::string::npos)
        << said;
  }
}

// A port that another program holds: the start stops and says so, rather than serve nowhere.
TEST(ClassServerFolderTest, APortInUseStopsTheStartWithItsReason) {
  // Two folders, so that the refusal can only be about the port. On a single folder the check for
  // a second server could answer first.
  const TemporaryFolder first("class-port"), second("class-port-2");
  ClassServerProcess holder(MANYFOLD_CLASS_PROGRAM, first.path());
  const std::string port = std::to_string(holder.port());
  try {
    // The extra words go after the "--port 0" that ClassServerProcess always gives, so the test
    // relies on the later one counting.
    ClassServerProcess taken(MANYFOLD_CLASS_PROGRAM, second.path(), {"--port", port});
    ADD_FAILURE() << "a second server started on port " << port;
  } catch (const std::runtime_error& refused) {
    EXPECT_NE(std::string(refused.what()).find("cannot listen on 127.0.0.1 port " + port + ": "), std::string::npos)
        << refused.what();
  }
}

TEST(ClassServerFolderTest, AFolderReplacedUnderItsPathGets507UntilItIsBack) {
  const TemporaryFolder work("class-replaced");
  const std::filesystem::path folder = work.path() / "class";
  std::filesystem::create_directory(folder);
  ClassServerProcess server(MANYFOLD_CLASS_PROGRAM, folder);
  httplib::Client client("127.0.0.1", server.port());
  // A rename keeps the directory itself and changes only its path, as when a stick is unmounted
  // and its contents are no longer there.
  std::filesystem::rename(folder, work.path() / "stick");
  // The path exists again but is another directory. A server that asked only whether the path is
  // there would save into it, and the file would be out of sight once the real folder is back.
  std::filesystem::create_directory(folder);  // the bare mount point
  const httplib::Result gone =
      client.Post("/api/scores", scoreFileBytes("ANNA", "OPA", {5}), "application/octet-stream");
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->status, 507);
  EXPECT_NE(gone->body.find("the class folder is not there"), std::string::npos) << gone->body;
  // is_empty and not folderNames, which leaves out the lock and the log: the server must not have
  // written even those here.
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  std::filesystem::remove(folder);
  std::filesystem::rename(work.path() / "stick", folder);
  // The same server, not started again, takes the upload as soon as the folder it was started on
  // is back under the path.
  EXPECT_EQ(client.Post("/api/scores", scoreFileBytes("ANNA", "OPA", {5}), "application/octet-stream")->status, 200);
  EXPECT_TRUE(std::filesystem::exists(folder / "AANNA.KVX"));
}

TEST(ClassServerFolderTest, EveryUploadAndRefusalIsLoggedWithoutTheKey) {
  const TemporaryFolder folder("class-log");
  ClassServerProcess server(MANYFOLD_CLASS_PROGRAM, folder.path());
  httplib::Client client("127.0.0.1", server.port());
  const std::string run = "0123456789abcdef0123456789abcdef";
  const httplib::Headers headers{{"X-Manyfold-Run", run}};
  ASSERT_EQ(client.Post("/api/scores", headers, scoreFileBytes("ANNA", "OPA", {5}), "application/octet-stream")->status,
            200);
  ASSERT_EQ(client.Post("/api/scores", headers, "not a score file", "application/octet-stream")->status, 422);
  // Read while the server is running, so both lines have to be in the file by the time their
  // requests are answered.
  const std::string log = fileBytes(folder.path() / "uploads.log");
  EXPECT_NE(log.find(R"("address":"127.0.0.1","run":")" + run + R"(","runSeen":")"), std::string::npos) << log;
  EXPECT_NE(log.find(R"("file":"AANNA.KVX","login":"ANNA","section":"OPA","status":200})"), std::string::npos) << log;
  // The closing quote is left off on purpose, as the reason may go on after these words.
  EXPECT_NE(log.find(R"("status":422,"reason":"not a score file)"), std::string::npos) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);
  EXPECT_EQ(log.find(server.key()), std::string::npos);
  struct stat status {};
  ASSERT_EQ(::stat((folder.path() / "uploads.log").c_str(), &status), 0);
  // The mask leaves just the permission bits. 0640 lets the owner read and write and the group
  // read, and shuts out the rest.
  EXPECT_EQ(status.st_mode & 0777, 0640U);
}

TEST(ClassServerKeyTest, TheTeachersKeyLastsAcrossRestartsUntilANewOneIsAskedFor) {
  const TemporaryFolder folder("class-key");
  std::string key;
  {
    ClassServerProcess server(MANYFOLD_CLASS_PROGRAM, folder.path());
    // The destructor otherwise removes the key file, and the next server would have no key to
    // find. It has to be set before the block ends.
    server.keepKey = true;
    key = server.key();
  }
  struct stat status {};
  ASSERT_EQ(::stat((folder.path().string() + ".key").c_str(), &status), 0);
  // Tighter than the upload log: nobody but the owner may read the key.
  EXPECT_EQ(status.st_mode & 0777, 0600U);
  {
    ClassServerProcess again(MANYFOLD_CLASS_PROGRAM, folder.path());
    again.keepKey = true;
    EXPECT_EQ(again.key(), key);
  }
  // keepKey stays false this time, so the key file is removed when this last server ends.
  ClassServerProcess renewed(MANYFOLD_CLASS_PROGRAM, folder.path(), {"--new-key"});
  EXPECT_NE(renewed.key(), key);
}

// A request's header and body each have their bounds in size and time; a slow client holds no thread.
TEST(ClassServerBoundsTest, AStalledBodyGets408) {
  const TemporaryFolder folder("class-stall");
  ClassServerProcess server(MANYFOLD_CLASS_PROGRAM, folder.path());
  // The body is announced as 100 bytes and just one, the "{", is sent. The connection stays open,
  // so it is the server that has to give up waiting.
  const std::string answer = answerToBytes(
      server.port(),
      "POST /api/progress HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{");
  EXPECT_EQ(answer.rfind("HTTP/1.1 408", 0), 0U) << answer;
}

// Answered by its Content-Length before any of its body is sent, so the client need not send a byte of it.
// (A client that sends its body all the same may meet the closed connection before it reads the answer.)
TEST(ClassServerBoundsTest, AScoreFileOverTheLimitIsAnswered413BeforeAnyOfItsBody) {
  const TemporaryFolder folder("class-over");
  ClassServerProcess server(MANYFOLD_CLASS_PROGRAM, folder.path());
  // One byte over the limit: 1 MiB is 1,048,576 bytes and 1,048,577 are announced. None of them is
  // sent, so the answer must rest on the header alone.
  const std::string answer =
      answerToBytes(server.port(),
                    "POST /api/scores HTTP/1.1\r\nHost: x\r\nContent-Type: application/octet-stream\r\n"
                    "Content-Length: " +
                        std::to_string(1024 * 1024 + 1) + "\r\n\r\n");
  EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0U) << answer;
  EXPECT_NE(answer.find("1 MiB"), std::string::npos) << answer;
  EXPECT_TRUE(folderNames(folder.path()).empty());
}

TEST(ClassServerBoundsTest, AHeaderFloodIsAnswered431AndLeavesTheServersMemoryBounded) {
  const TemporaryFolder folder("class-flood");
  ClassServerProcess server(MANYFOLD_CLASS_PROGRAM, folder.path());
  const long before = residentKilobytes(server.pid());
  std::vector<int> connections;
  std::string answers;
  // 9 + 1000 + 2 = 1,011 bytes a line. Sent 300 * 1024 times that makes about 296 MiB for each
  // flood, if the server never stopped it.
  const std::string line = "X-Flood: " + std::string(1000, 'a') + "\r\n";
  for (int flood = 0; flood < 4; ++flood) {
    const int connection = connectFrom("127.0.0.6", server.port());
    ASSERT_GE(connection, 0);
    const std::string start = "GET / HTTP/1.1\r\nHost: x\r\n";
    ::send(connection, start.data(), start.size(), MSG_NOSIGNAL);
    // Up to 300 MiB of header lines, until the server has answered and closed.
    for (int sent = 0; sent < 300 * 1024; ++sent) {
      // The usual way out: the server has answered and closed, and the next send fails.
      // MSG_NOSIGNAL turns that into an error instead of a signal that would end the test.
      if (::send(connection, line.data(), line.size(), MSG_NOSIGNAL) < 0) break;
    }
    // "HTTP/1.1 431" is exactly 12 characters, so each flood leaves one short line, and an empty
    // one if no answer could be read.
    answers += readAnswer(connection, 5).substr(0, 12) + "\n";
    ::close(connection);
  }
  EXPECT_EQ(std::count(answers.begin(), answers.end(), '\n'), 4);
  // Goes from line to line: with four full answers `at` is 0, 13, 26 and 39, then 52, which is the
  // size, and the loop ends. The count above makes sure that there is a line for each flood.
  for (std::size_t at = 0; at < answers.size(); at = answers.find('\n', at) + 1) {
    EXPECT_EQ(answers.substr(at, 12), "HTTP/1.1 431") << answers;
  }
  const long after = residentKilobytes(server.pid());
  // Both figures are in kB, so the server may grow by less than 20 MiB, far below what a single
  // flood could send.
  EXPECT_LT(after - before, 20 * 1024) << "kB before " << before << ", after " << after;
}

TEST(ClassServerBoundsTest, AHundredSlowConnectionsFromOneMachineLeaveTheOthersTheirUploads) {
  const TemporaryFolder folder("class-slow");
  ClassServerProcess server(MANYFOLD_CLASS_PROGRAM, folder.path());
  std::vector<int> slow;
  for (int number = 0; number < 100; ++number) {
    const int connection = connectFrom("127.0.0.2", server.port());
    // The server may turn away connections over its limit in a way that makes the connect itself
    // fail; those count as not open.
    if (connection < 0) continue;
    ::send(connection, "POST /api/scores HTTP/1.1\r\n", 27, MSG_NOSIGNAL);
    slow.push_back(connection);
  }
  // Gives the server time to close the connections over the limit before they are counted.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int open = 0;
  for (const int connection : slow) {
    char byte = 0;
    // Looks without waiting: EAGAIN means open with nothing to read, 0 means that the server has
    // closed. Only the first kind is counted.
    if (::recv(connection, &byte, 1, MSG_DONTWAIT) < 0 && errno == EAGAIN) ++open;
  }
  EXPECT_LE(open, 32) << "the per-address limit holds at accept";
  for (int number = 0; number < 20; ++number) {
    const auto begun = std::chrono::steady_clock::now();
    const int connection = connectFrom("127.0.0.3", server.port());
    ASSERT_GE(connection, 0);
    // P10000 to P10019: a login of its own for each upload, so that none replaces another's file.
    const std::string file = scoreFileBytes("P" + std::to_string(10000 + number), "OPC", {number});
    const std::string request =
        "POST /api/scores HTTP/1.1\r\nHost: x\r\nContent-Type: application/octet-stream\r\n"
        "Connection: close\r\nContent-Length: " +
        std::to_string(file.size()) + "\r\n\r\n" + file;
    ::send(connection, request.data(), request.size(), MSG_NOSIGNAL);
    const std::string answer = readAnswer(connection, 5);
    ::close(connection);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0U) << number << ": " << answer;
    // Measured from before the connect, so time spent waiting to be accepted counts too. The slow
    // connections are closed only after this loop, so the uploads run while they are still held.
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(2)) << number;
  }
  for (const int connection : slow) ::close(connection);
}
