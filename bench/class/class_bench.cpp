// The class server's figures, each beside its baseline in the same run: a whole school (300 simulated
// students) loading the page and sending progress notes and score files, with nothing lost; uploads'
// throughput and latency against a minimal server of the same library that stores the body without
// checks; and the page's files compressed against uncompressed.
// Usage: manyfold_bench_class CLASS_PROGRAM BASELINE_PROGRAM
#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "class/class_files.h"
#include "class/class_server_process.h"
#include "harness/temporary_folder.h"

namespace {

using Clock = std::chrono::steady_clock;
using manyfold::testing::ClassServerProcess;
using manyfold::testing::TemporaryFolder;

constexpr int kSchool = 300;
// Also the number of connections: the 300 students are worked off by 24 threads, so at most 24 of
// them are active at a time.
constexpr int kClientThreads = 24;
constexpr int kNotesPerStudent = 10;
constexpr int kUploads = 3000;
constexpr int kPageLoads = 60;

double milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// The samples are milliseconds, one per call of the work, failed calls included; `seconds` is the
// wall time of the whole run, from which throughput is computed.
struct Latencies {
  std::vector<double> samples;
  double seconds = 0;
  int failures = 0;
  // Sorts the samples in place, which is why it is not const and why callers pass Latencies by
  // plain reference. The order the samples were collected in is lost.
  double percentile(double share) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    // The index is cut down to a whole number and held to the last sample: of 60 samples, 0.5
    // takes index 30 and 0.99 gives 59.4, so index 59, the largest. A share of 1 would give 60 and
    // is held to 59.
    return samples[std::min(samples.size() - 1, static_cast<std::size_t>(share * static_cast<double>(samples.size())))];
  }
};

// Runs `work(index, client)` for every index below `count` on kClientThreads threads, each with its own
// keep-alive connection, timing every call.
template <typename Work>
Latencies runSpread(int port, int count, Work work) {
  Latencies result;
  std::mutex guard;
  // The threads draw indices from this counter, so a slow call holds up only its own thread.
  // `work` is one object shared by all of them and is called concurrently, so whatever it captures
  // must stand that.
  std::atomic<int> next{0};
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  threads.reserve(kClientThreads);
  for (int thread = 0; thread < kClientThreads; ++thread) {
    threads.emplace_back([&] {
      httplib::Client client("127.0.0.1", port);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      client.set_read_timeout(30, 0);
      // Collected per thread and merged once at the end, so that the lock is never taken between
      // timed calls.
      std::vector<double> mine;
      int failed = 0;
      // The draw that ends a thread's loop is at or past `count`; each index below it is handed
      // out exactly once.
      for (int index = next++; index < count; index = next++) {
        const auto begun = Clock::now();
        if (!work(index, client)) ++failed;
        mine.push_back(milliseconds(Clock::now() - begun));
      }
      const std::scoped_lock lock(guard);
      result.samples.insert(result.samples.end(), mine.begin(), mine.end());
      result.failures += failed;
    });
  }
  // The joins must come before `result` is read or returned, since the threads write to it by
  // reference.
  for (std::thread& thread : threads) thread.join();
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return result;
}

// "P00042": six characters, so that every student has a file name of its own.
std::string studentLogin(int number) {
  // Sixteen bytes hold "P", any int and the terminator. Numbers below 100000 give the six
  // characters; 100000 would give seven.
  char login[16];
  std::snprintf(login, sizeof login, "P%05d", number);
  return login;
}

// schoolRow builds the file a second time to compare it with what was saved, so one number has to
// give the same bytes at each call.
std::string scoreFile(int number) {
  return manyfold::testing::scoreFileBytes(studentLogin(number), "OPC", {number % 80});
}

// An answer that never came converts to false and is tested first, so the status is read only from
// a real response.
bool posted(httplib::Client& client, const char* path, const std::string& body, const char* type, int status) {
  const httplib::Result answer = client.Post(path, body, type);
  return answer && answer->status == status;
}

// Adds to `*bytes` rather than setting it, so one counter can total several files; the caller has
// to start it at zero. The size is that of the body as the client hands it over, which is the
// compressed size only when decompression is switched off.
bool fetched(httplib::Client& client, const char* path, bool gzip, std::size_t* bytes = nullptr) {
  httplib::Headers headers;
  if (gzip) headers.emplace("Accept-Encoding", "gzip");
  const httplib::Result answer = client.Get(path, headers);
  if (bytes != nullptr && answer) *bytes += answer->body.size();
  return answer && answer->status == 200;
}

// Built by hand without escaping, which holds because the inserted values are digits and a login
// of "P" and digits. Student 42 gets the lesson "bench-lesson-100042", and the closing note in
// schoolRow must spell it the same way.
std::string note(int number, int item) {
  return R"({"lesson":"bench-lesson-)" + std::to_string(100000 + number) + R"(","login":")" + studentLogin(number) +
         R"(","section":"OPC","item":)" + std::to_string(item) + R"(,"score":)" + std::to_string(item) + "}";
}

// A whole school: each student loads the page's files, sends a note per item, its score file, and the end.
void schoolRow(const std::string& program) {
  // Declared before the server, so that it is destroyed after it, also when an exception leaves
  // the function.
  const TemporaryFolder folder("bench-class-school");
  ClassServerProcess server(program, folder.path());
  Latencies school = runSpread(server.port(), kSchool, [](int number, httplib::Client& client) {
    client.set_decompress(false);
    // The page's files are fetched in turn and the first failure skips the rest. The notes and the
    // score file below are posted first and combined with `fine` afterwards, so they are sent even
    // when something earlier failed.
    bool fine = fetched(client, "/", true) && fetched(client, "/manyfold.js", true) &&
                fetched(client, "/manyfold.wasm", true) && fetched(client, "/api/class", false);
    for (int item = 0; item < kNotesPerStudent; ++item)
      fine = posted(client, "/api/progress", note(number, item), "application/json", 204) && fine;
    fine = posted(client, "/api/scores", scoreFile(number), "application/octet-stream", 200) && fine;
    const std::string ended = R"({"lesson":"bench-lesson-)" + std::to_string(100000 + number) + R"(","ended":true})";
    // One sample covers a student's 16 requests: 4 loads, 10 item notes, the score file and this
    // closing note, the eleventh.
    return posted(client, "/api/progress", ended, "application/json", 204) && fine;
  });
  int landed = 0;
  for (int number = 0; number < kSchool; ++number) {
    // The expected name is "C", the login and the extension: student 42's file is CP00042.KVX. A
    // file that cannot be opened leaves `bytes` empty and so does not match.
    std::ifstream file(folder.path() / ("C" + studentLogin(number).substr(0, 6) + ".KVX"), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (bytes.str() == scoreFile(number)) ++landed;
  }
  std::printf("%-58s %10.2f s  %d students, %d requests failed, %d of %d files in the folder byte for byte\n",
              "class server: a school of 300 loads, notes, sends", school.seconds, kSchool, school.failures, landed,
              kSchool);
  std::printf("%-58s %10.1f ms  p99 %.1f ms\n", "  per student (page, 11 notes, file), median", school.percentile(0.5),
              school.percentile(0.99));
  server.stop();
}

// Starts the given program on an empty folder of its own, so that no run finds the files of the
// one before.
Latencies uploads(const std::string& program) {
  const TemporaryFolder folder("bench-class-upload");
  ClassServerProcess server(program, folder.path());
  // Built before the clock starts, so that making the files does not count as upload time.
  std::vector<std::string> files;
  files.reserve(kUploads);
  for (int number = 0; number < kUploads; ++number) files.push_back(scoreFile(number));
  Latencies result = runSpread(server.port(), kUploads, [&](int number, httplib::Client& client) {
    return posted(client, "/api/scores", files[static_cast<std::size_t>(number)], "application/octet-stream", 200);
  });
  server.stop();
  return result;
}

void uploadRows(const std::string& program, const std::string& baseline) {
  // The three runs follow one another rather than overlap, so they do not compete for processors
  // or disk.
  Latencies plain = uploads(baseline);
  ::setenv("MANYFOLD_DURABLE", "1", 1);
  // The baseline reads the variable when it starts, so it is set before uploads() launches the
  // server and removed before the class server's run. No client threads are alive at either
  // change, as runSpread has joined them.
  Latencies durable = uploads(baseline);
  ::unsetenv("MANYFOLD_DURABLE");
  Latencies checked = uploads(program);
  const auto row = [](const char* what, Latencies& figures) {
    std::printf("%-58s %10.0f /s  p50 %.2f ms  p99 %.2f ms  %d failed\n", what, kUploads / figures.seconds,
                figures.percentile(0.5), figures.percentile(0.99), figures.failures);
  };
  std::printf("uploads: %d distinct score files of %zu bytes, %d connections at once\n", kUploads, scoreFile(1).size(),
              kClientThreads);
  row("  minimal cpp-httplib server, body stored unchecked", plain);
  row("  the same, each body flushed to disk and renamed", durable);
  row("  class server: read, named, safe save (flush, rename)", checked);
  std::printf("%-58s %10.2f x  (goal: at most 1.5 x)\n", "  class server's p99 against the minimal one's",
              checked.percentile(0.99) / plain.percentile(0.99));
  std::printf("%-58s %10.2f x\n", "  class server's p99 against the flushing minimal one's",
              checked.percentile(0.99) / durable.percentile(0.99));
}

// Loads the page from one server in two passes, first without asking for gzip and then asking for
// it.
void pageRows(const std::string& program) {
  const TemporaryFolder folder("bench-class-page");
  ClassServerProcess server(program, folder.path());
  for (const bool gzip : {false, true}) {
    std::atomic<std::size_t> total{0};
    Latencies loads = runSpread(server.port(), kPageLoads, [&](int, httplib::Client& client) {
      // Keeps the body as it was sent; otherwise the gzip pass would count the unpacked size.
      client.set_decompress(false);
      std::size_t bytes = 0;
      const bool fine = fetched(client, "/", gzip, &bytes) && fetched(client, "/manyfold.js", gzip, &bytes) &&
                        fetched(client, "/manyfold.wasm", gzip, &bytes);
      // Each load counts in its own variable and adds it once; the total is atomic because loads
      // on several threads add to it.
      total += bytes;
      return fine;
    });
    // Average kilobytes of 1000 bytes per load: a total of 60,000,000 bytes over 60 loads prints
    // as 1000 KB.
    std::printf("%-58s %10.0f KB  median %.2f ms  p99 %.2f ms  (%d loads, %d at once)\n",
                gzip ? "page (html, js, wasm), gzip-compressed" : "page (html, js, wasm), uncompressed",
                static_cast<double>(total) / kPageLoads / 1000.0, loads.percentile(0.5), loads.percentile(0.99),
                kPageLoads, kClientThreads);
  }
  server.stop();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: manyfold_bench_class CLASS_PROGRAM BASELINE_PROGRAM\n";
    return 2;
  }
  // A server that cannot be started or measured ends the run with its reason, not an uncaught exception.
  try {
    std::printf("\nThe class server (127.0.0.1, loopback)\n");
    // Each step starts and stops its own servers, so the steps share no state; an exception in one
    // skips those after it.
    schoolRow(argv[1]);
    uploadRows(argv[1], argv[2]);
    pageRows(argv[1]);
  } catch (const std::exception& caught) {
    std::cerr << "manyfold_bench_class: " << caught.what() << '\n';
    return 1;
  }
  return 0;
}
