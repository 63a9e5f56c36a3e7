// The class server's figures, each beside its baseline in the same run: a whole school (300 simulated
// students on 24 machines) loading the page and sending progress notes and score files, with nothing lost,
// alone and beside 100 slowloris connections from one more machine; uploads' throughput and latency against
// a minimal cpp-httplib server that stores the body without checks, and into folders of 0, 1,000 and 5,000
// files against the same server flushing each body; 1,000 students at a real pace against a static file
// server; and the page's files compressed against uncompressed.
// Usage: manyfold_bench_class CLASS_PROGRAM BASELINE_PROGRAM STATIC_PROGRAM [SECTION ...], the sections
// school, uploads, folders, pace and page; every one when none is named.
#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <latch>
#include <mutex>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

#include "class/class_files.h"
#include "class/class_server_process.h"
#include "class/raw_connection.h"
#include "harness/temporary_folder.h"
#include "scorefile/upload_protocol.h"

namespace {

using Clock = std::chrono::steady_clock;
using manyfold::testing::ClassServerProcess;
using manyfold::testing::TemporaryFolder;

constexpr int kSchool = 300;
constexpr int kClientThreads = 24;
constexpr int kNotesPerStudent = 10;
constexpr int kUploads = 3000;
constexpr int kPageLoads = 60;
constexpr int kSlowConnections = 100;
constexpr int kUploadsInto = 1500;  // into a folder of each size
constexpr int kUploadsIntoConnections = 4;
constexpr int kRounds = 5;
constexpr int kFolderSizes[] = {0, 1000, 5000};
constexpr int kPaceStudents = 1000;
constexpr auto kArrival = std::chrono::seconds(20);
constexpr auto kBetweenNotes = std::chrono::seconds(15);
constexpr int kPaceNotes = 3;
// The servers take turns, a round each, and the ratio is the median of the rounds': a p99 on a shared
// machine moves with whatever else runs, for both servers alike.
constexpr int kPaceRounds = 3;
// The school comes in three rounds of 300 students, 5 s apart, so that the slow connections' cycle (held,
// answered 408 after their header's 10 s, opened again) runs beside the students.
constexpr int kSchoolRounds = 3;
constexpr auto kBetweenRounds = std::chrono::seconds(5);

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

// The machine a client thread stands for: 127.0.1.N, each thread an address of its own, so that the
// server's per-address limits see a room of machines rather than this computer.
std::string machineAddress(int thread) { return "127.0.1." + std::to_string(thread + 1); }

// Has `client` connect from `source`, a loopback address of its own.
void sendFrom(httplib::Client& client, const std::string& source) {
  client.set_socket_options([source](int socket) {
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    // Unbound, the connection would come from this computer, which no limit counts: say so.
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0) {
      std::perror(("manyfold_bench_class: cannot send from " + source).c_str());
    }
  });
}

// Runs `work(index, client)` for every index below `count` on `connections` threads, each with its own
// keep-alive connection, timing every call. From machines of their own, the indices are dealt out in turn
// (thread t takes t, t + 24 ...), so that each machine sends as many files as a machine of a room would;
// from this computer each thread takes the next index as soon as it is free.
enum class Sources { ThisComputer, Machines };

template <typename Work>
Latencies runSpread(int port, int count, Sources sources, Work work, int connections = kClientThreads) {
  Latencies result;
  std::mutex guard;
  std::atomic<int> next{0};
  const auto nextIndex = [&](int thread, int last) {
    return sources == Sources::Machines ? (last < 0 ? thread : last + connections) : next++;
  };
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(connections));
  for (int thread = 0; thread < connections; ++thread) {
    threads.emplace_back([&, thread] {
      httplib::Client client("127.0.0.1", port);
      const std::string source = machineAddress(thread);
      if (sources == Sources::Machines) sendFrom(client, source);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      client.set_read_timeout(30, 0);
      std::vector<double> mine;
      int failed = 0;
      for (int index = nextIndex(thread, -1); index < count; index = nextIndex(thread, index)) {
        const auto begun = Clock::now();
        if (!work(index, client)) ++failed;
        mine.push_back(milliseconds(Clock::now() - begun));
      }
      const std::scoped_lock lock(guard);
      result.samples.insert(result.samples.end(), mine.begin(), mine.end());
      result.failures += failed;
    });
  }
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

// One machine's slow connections, as slowloris holds them: each starts a request and then sends one byte of
// its header a second; whenever the server closes one (refused at accept beyond the per-address limit, or
// 408 once the header's time is over) it is opened again at the next second. Runs until destroyed.
class Slowloris {
 public:
  Slowloris(int port, int connections) : worker_([this, port, connections] { hold(port, connections); }) {}
  Slowloris(const Slowloris&) = delete;
  Slowloris& operator=(const Slowloris&) = delete;
  ~Slowloris() {
    {
      const std::scoped_lock lock(guard_);
      stopping_ = true;
    }
    stop_.notify_all();
    worker_.join();
  }
  int opened() const { return opened_; }

 private:
  static constexpr const char* kSource = "127.0.0.2";
  static constexpr std::string_view kStart = "POST /api/scores HTTP/1.1\r\nHost: class\r\nX-Drip: ";

  void hold(int port, int connections) {
    std::vector<int> sockets(static_cast<std::size_t>(connections), -1);
    std::unique_lock lock(guard_);
    while (!stopping_) {
      for (int& socket : sockets) {
        char byte = 0;
        const bool closed = socket >= 0 && (::recv(socket, &byte, 1, MSG_DONTWAIT) >= 0 || errno != EAGAIN);
        if (closed) {
          ::close(socket);
          socket = -1;
        }
        if (socket < 0) {
          socket = manyfold::testing::connectFrom(kSource, port);
          if (socket >= 0 && ::send(socket, kStart.data(), kStart.size(), MSG_NOSIGNAL) > 0) ++opened_;
        } else {
          ::send(socket, "a", 1, MSG_NOSIGNAL);
        }
      }
      stop_.wait_for(lock, std::chrono::seconds(1), [&] { return stopping_; });
    }
    for (const int socket : sockets) {
      if (socket >= 0) ::close(socket);
    }
  }

  std::mutex guard_;
  std::condition_variable stop_;
  bool stopping_ = false;
  std::atomic<int> opened_{0};
  std::thread worker_;  // last: it starts once everything above is in place
};

struct SchoolRun {
  Latencies perStudent;
  int landed = 0;
  int slowOpened = 0;
};

// A whole school, in rounds: each student loads the page's files, sends a note per item, its score file,
// and the end; with `slowConnections` held from one more machine beside them all the while.
SchoolRun school(const std::string& program, int slowConnections) {
  const TemporaryFolder folder("bench-class-school");
  ClassServerProcess server(program, folder.path());
  SchoolRun run;
  {
    std::optional<Slowloris> slow;
    if (slowConnections > 0) {
      slow.emplace(server.port(), slowConnections);
      std::this_thread::sleep_for(std::chrono::seconds(2));  // the slow connections are all in place
    }
    for (int round = 0; round < kSchoolRounds; ++round) {
      if (round > 0) std::this_thread::sleep_for(kBetweenRounds);
      const int first = round * kSchool;
      Latencies students =
          runSpread(server.port(), kSchool, Sources::Machines, [first](int index, httplib::Client& client) {
            const int number = first + index;
            client.set_decompress(false);
            bool fine = fetched(client, "/", true) && fetched(client, "/manyfold.js", true) &&
                        fetched(client, "/manyfold.wasm", true) && fetched(client, "/api/class", false);
            for (int item = 0; item < kNotesPerStudent; ++item)
              fine = posted(client, "/api/progress", note(number, item), "application/json", 204) && fine;
            fine = posted(client, "/api/scores", scoreFile(number), "application/octet-stream", 200) && fine;
            const std::string ended =
                R"({"lesson":"bench-lesson-)" + std::to_string(100000 + number) + R"(","ended":true})";
            return posted(client, "/api/progress", ended, "application/json", 204) && fine;
          });
      run.perStudent.samples.insert(run.perStudent.samples.end(), students.samples.begin(), students.samples.end());
      run.perStudent.failures += students.failures;
      run.perStudent.seconds = std::max(run.perStudent.seconds, students.seconds);
    }
    if (slow) run.slowOpened = slow->opened();
  }
  for (int number = 0; number < kSchool * kSchoolRounds; ++number) {
    std::ifstream file(folder.path() / ("C" + studentLogin(number).substr(0, 6) + ".KVX"), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (bytes.str() == scoreFile(number)) ++run.landed;
  }
  server.stop();
  return run;
}

void schoolRows(const std::string& program) {
  SchoolRun alone = school(program, 0);
  SchoolRun beside = school(program, kSlowConnections);
  const auto row = [](const char* what, SchoolRun& run) {
    std::printf(
        "%-58s %10.1f ms  p99 %.1f ms  (a round at most %.2f s; %d requests failed; %d of %d files byte "
        "for byte)\n",
        what, run.perStudent.percentile(0.5), run.perStudent.percentile(0.99), run.perStudent.seconds,
        run.perStudent.failures, run.landed, kSchool * kSchoolRounds);
  };
  std::printf("class server: a school of %d students on %d machines, %d rounds (page, %d notes, file, end each)\n",
              kSchool, kClientThreads, kSchoolRounds, kNotesPerStudent);
  row("  per student, median, alone", alone);
  row("  per student, beside 100 slowloris connections", beside);
  std::printf("%-58s %10.2f x  (goal: at most 1.5 x; %d slow connections opened from one machine)\n",
              "  students' p99 beside them against alone",
              beside.perStudent.percentile(0.99) / alone.perStudent.percentile(0.99), beside.slowOpened);
}

Latencies uploads(const std::string& program) {
  const TemporaryFolder folder("bench-class-upload");
  ClassServerProcess server(program, folder.path());
  std::vector<std::string> files;
  files.reserve(kUploads);
  for (int number = 0; number < kUploads; ++number) files.push_back(scoreFile(number));
  Latencies result =
      runSpread(server.port(), kUploads, Sources::ThisComputer, [&](int number, httplib::Client& client) {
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

// Score files of other students, in the folder before the server starts: "F00042", each a name of its own.
void fillFolder(const std::filesystem::path& folder, int files) {
  for (int number = 0; number < files; ++number) {
    char login[16];
    std::snprintf(login, sizeof login, "F%05d", number);
    std::ofstream(folder / ("C" + std::string(login) + ".KVX"), std::ios::binary)
        << manyfold::testing::scoreFileBytes(login, "OPC", {number % 80});
  }
}

// `kUploadsInto / kRounds` uploads (files `first` onwards) into a folder that holds `filesBefore` files.
void uploadsInto(const std::string& program, int filesBefore, int first, Latencies& figures) {
  const TemporaryFolder folder("bench-class-into");
  fillFolder(folder.path(), filesBefore);
  ClassServerProcess server(program, folder.path());
  const Latencies round = runSpread(
      server.port(), kUploadsInto / kRounds, Sources::ThisComputer,
      [first](int number, httplib::Client& client) {
        return posted(client, "/api/scores", scoreFile(first + number), "application/octet-stream", 200);
      },
      kUploadsIntoConnections);
  server.stop();
  figures.samples.insert(figures.samples.end(), round.samples.begin(), round.samples.end());
  figures.failures += round.failures;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Each size in rounds, the baseline and the class server in turns, so that both meet the same moments of
// a busy machine; the ratios are the median of the rounds', since a round's p99 is its worst few moments.
void folderSizeRows(const std::string& program, const std::string& baseline) {
  std::printf(
      "uploads into a folder that holds other files: %d uploads each, %d connections at once, in %d rounds "
      "taken in turns\n",
      kUploadsInto, kUploadsIntoConnections, kRounds);
  for (const int filesBefore : kFolderSizes) {
    Latencies flushing;
    Latencies checked;
    std::vector<double> middleRatios;
    std::vector<double> tailRatios;
    for (int round = 0; round < kRounds; ++round) {
      const int first = round * kUploadsInto / kRounds;
      Latencies flushingRound;
      Latencies checkedRound;
      ::setenv("MANYFOLD_DURABLE", "1", 1);
      uploadsInto(baseline, filesBefore, first, flushingRound);
      ::unsetenv("MANYFOLD_DURABLE");
      uploadsInto(program, filesBefore, first, checkedRound);
      middleRatios.push_back(checkedRound.percentile(0.5) / flushingRound.percentile(0.5));
      tailRatios.push_back(checkedRound.percentile(0.99) / flushingRound.percentile(0.99));
      for (auto [from, into] : {std::pair{&flushingRound, &flushing}, std::pair{&checkedRound, &checked}}) {
        into->samples.insert(into->samples.end(), from->samples.begin(), from->samples.end());
        into->failures += from->failures;
      }
    }
    std::printf(
        "  into %5d files: class server p50 %.2f ms p99 %.2f ms (%d failed); flushing minimal server p50 "
        "%.2f ms p99 %.2f ms; the rounds' median: %.2f x at p50, %.2f x at p99 (goal: at most 1.5 x)\n",
        filesBefore, checked.percentile(0.5), checked.percentile(0.99), checked.failures, flushing.percentile(0.5),
        flushing.percentile(0.99), median(middleRatios), median(tailRatios));
  }
}

// Student `number`'s machine: an address of its own (127.1.0.1 ...), as a room's tablets have.
std::string studentAddress(int number) {
  return "127.1." + std::to_string(number / 250) + "." + std::to_string(number % 250 + 1);
}

// Whether the server has ended the kept connection `socket` while it was idle: closed it, or answered it
// (a 408 for the wait) before closing it. Only an idle connection that is still open has nothing to read.
bool closedByServer(int socket) {
  if (socket < 0) return false;
  char byte = 0;
  return ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
}

struct PaceRun {
  Latencies notes;
  Latencies pages;
};

// The students of a school at a real pace: they arrive one by one over kArrival, each loads the page on a
// connection of its own and then sends a note every kBetweenNotes, leaving the connection open and idle in
// between, as a browser does; every connection stays open until the last student's last note.
PaceRun realPace(const std::string& program, const std::vector<std::string>& more) {
  const TemporaryFolder folder("bench-class-pace");
  ClassServerProcess server(program, folder.path(), more);
  PaceRun run;
  std::mutex guard;
  std::latch allDone(kPaceStudents);
  const auto start = Clock::now() + std::chrono::seconds(1);
  std::vector<std::thread> students;
  students.reserve(kPaceStudents);
  for (int number = 0; number < kPaceStudents; ++number) {
    students.emplace_back([&, number] {
      const auto arrival = start + std::chrono::milliseconds(kArrival) * number / kPaceStudents;
      std::this_thread::sleep_until(arrival);
      httplib::Client client("127.0.0.1", server.port());
      std::atomic<int> socket{-1};
      const std::string source = studentAddress(number);
      client.set_socket_options([&socket, &source](int opened) {
        socket = opened;
        sockaddr_in from{};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
        if (::bind(opened, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0) {
          std::perror(("manyfold_bench_class: cannot send from " + source).c_str());
        }
      });
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      client.set_read_timeout(30, 0);
      client.set_decompress(false);
      const auto loading = Clock::now();
      const bool loaded = fetched(client, "/", true) && fetched(client, "/manyfold.js", true) &&
                          fetched(client, "/manyfold.wasm", true) && fetched(client, "/api/class", false);
      const double page = milliseconds(Clock::now() - loading);
      std::vector<double> notes;
      int failed = 0;
      // The run id a page makes at its load and sends with every note (32 hexadecimal digits).
      char runId[40];
      std::snprintf(runId, sizeof runId, "%032x", number + 1);
      const httplib::Headers runHeader{{std::string(manyfold::kRunHeader), runId}};
      for (int item = 0; item < kPaceNotes; ++item) {
        std::this_thread::sleep_until(arrival + kBetweenNotes * item);
        const auto sending = Clock::now();
        // A browser opens a new connection when the server has closed the idle one, and so does the student.
        if (closedByServer(socket)) client.stop();
        const httplib::Result answer = client.Post("/api/progress", runHeader, note(number, item), "application/json");
        if (!answer || answer->status != 204) ++failed;
        notes.push_back(milliseconds(Clock::now() - sending));
      }
      {
        const std::scoped_lock lock(guard);
        run.pages.samples.push_back(page);
        if (!loaded) ++run.pages.failures;
        run.notes.samples.insert(run.notes.samples.end(), notes.begin(), notes.end());
        run.notes.failures += failed;
      }
      allDone.arrive_and_wait();
    });
  }
  for (std::thread& student : students) student.join();
  server.stop();
  return run;
}

void realPaceRows(const std::string& program, const std::string& staticServer) {
  std::printf(
      "%d students at a real pace: arriving over %lld s, the page, then a note every %lld s (%d each) on "
      "a kept-alive connection left idle in between; %d rounds, the servers in turn\n",
      kPaceStudents, static_cast<long long>(kArrival.count()), static_cast<long long>(kBetweenNotes.count()),
      kPaceNotes, kPaceRounds);
  const auto row = [](const char* what, PaceRun& run) {
    std::printf("  %-56s note p50 %.2f ms p99 %.2f ms (%d failed), page load p50 %.2f ms p99 %.2f ms (%d failed)\n",
                what, run.notes.percentile(0.5), run.notes.percentile(0.99), run.notes.failures,
                run.pages.percentile(0.5), run.pages.percentile(0.99), run.pages.failures);
  };
  std::vector<double> noteRatios;
  std::vector<double> pageRatios;
  for (int round = 1; round <= kPaceRounds; ++round) {
    PaceRun plain = realPace(staticServer, {"--site", MANYFOLD_CLASS_SITE});
    PaceRun ours = realPace(program, {});
    std::printf("  round %d\n", round);
    row("static file server (libmicrohttpd, 16 event threads)", plain);
    row("class server", ours);
    noteRatios.push_back(ours.notes.percentile(0.99) / plain.notes.percentile(0.99));
    pageRatios.push_back(ours.pages.percentile(0.99) / plain.pages.percentile(0.99));
  }
  std::printf("  %-56s note p99 %.2f x, page load p99 %.2f x, median of the rounds (goal: at most 1.5 x)\n",
              "class server against it", median(noteRatios), median(pageRatios));
}

void pageRows(const std::string& program) {
  const TemporaryFolder folder("bench-class-page");
  ClassServerProcess server(program, folder.path());
  for (const bool gzip : {false, true}) {
    std::atomic<std::size_t> total{0};
    Latencies loads = runSpread(server.port(), kPageLoads, Sources::ThisComputer, [&](int, httplib::Client& client) {
      client.set_decompress(false);
      std::size_t bytes = 0;
      const bool fine = fetched(client, "/", gzip, &bytes) && fetched(client, "/manyfold.js", gzip, &bytes) &&
                        fetched(client, "/manyfold.wasm", gzip, &bytes);
      total += bytes;
      return fine;
    });
    std::printf("%-58s %10.0f KB  median %.2f ms  p99 %.2f ms  (%d loads, %d at once)\n",
                gzip ? "page (html, js, wasm), gzip-compressed" : "page (html, js, wasm), uncompressed",
                static_cast<double>(total) / kPageLoads / 1000.0, loads.percentile(0.5), loads.percentile(0.99),
                kPageLoads, kClientThreads);
  }
  server.stop();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: manyfold_bench_class CLASS_PROGRAM BASELINE_PROGRAM STATIC_PROGRAM [school uploads folders "
                 "pace page]\n";
    return 2;
  }
  // cpp-httplib writes without MSG_NOSIGNAL: a connection a server closed would end the whole run.
  std::signal(SIGPIPE, SIG_IGN);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const std::vector<std::string> asked(argv + 4, argv + argc);
  const auto wanted = [&asked](const std::string& section) {
    return asked.empty() || std::find(asked.begin(), asked.end(), section) != asked.end();
  };
  // A server that cannot be started or measured ends the run with its reason, not an uncaught exception.
  try {
    std::printf("\nThe class server (127.0.0.1, loopback)\n");
    if (wanted("school")) schoolRows(argv[1]);
    if (wanted("uploads")) uploadRows(argv[1], argv[2]);
    if (wanted("folders")) folderSizeRows(argv[1], argv[2]);
    if (wanted("pace")) realPaceRows(argv[1], argv[3]);
    if (wanted("page")) pageRows(argv[1]);
  } catch (const std::exception& caught) {
    std::cerr << "manyfold_bench_class: " << caught.what() << '\n';
    return 1;
  }
  return 0;
}
