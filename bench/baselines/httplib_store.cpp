// The class server's baseline: the smallest server of the same library that takes an upload and stores its
// body in a folder, without any check. It prints its port and serves until SIGTERM.
// Usage: bench_httplib_store FOLDER
#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

// Binds a free loopback port, prints it and then answers uploads until a stop signal arrives. The
// signals must be blocked before any thread starts: later threads inherit the mask, so only
// sigwait in the stopper thread receives them, and its stop() makes listen_after_bind return.
// Request handlers run on the library's threads and share nothing that changes but the atomic
// count, which gives each upload a file name of its own.
int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string folder = argv[2];
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  httplib::Server server;
  server.set_tcp_nodelay(true);
  std::atomic<unsigned long> count{0};
  // Read once at start, so the variable has to be set before the process begins; a value other
  // than exactly "1" means plain writes.
  const char* durableSetting = std::getenv("MANYFOLD_DURABLE");
  const bool durable = durableSetting != nullptr && std::strcmp(durableSetting, "1") == 0;
  server.Post("/api/scores", [&](const httplib::Request& request, httplib::Response& response) {
    const std::string name = folder + "/upload-" + std::to_string(count++) + ".KVX";
    if (!durable) {
      std::ofstream(name, std::ios::binary) << request.body;
    } else {
      // The order makes the save durable: the bytes are flushed under a temporary name before the
      // rename shows them under the final one, and flushing the folder then makes the new name
      // itself last.
      const std::string temporary = name + ".tmp";
      const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (::write(file, request.body.data(), request.body.size()) < 0) std::perror("write");
      ::fsync(file);
      ::close(file);
      std::rename(temporary.c_str(), name.c_str());
      const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
      ::fsync(directory);
      ::close(directory);
    }
    response.set_content(R"({"saved":"X.KVX"})", "application/json");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  // Flushed because listen_after_bind blocks next; on a pipe the line would otherwise stay in the
  // buffer.
  std::cout << "teacher: http://127.0.0.1:" << port << "/teacher?key=00000000000000000000000000000000\n" << std::flush;
  std::thread stopper([&] {
    int signal = 0;
    sigwait(&stop, &signal);
    server.stop();
  });
  server.listen_after_bind();
  stopper.join();
  return 0;
}
