// A tiny class server for the native program's end-to-end test (cpp-httplib, loopback only): it keeps the
// body of every POST to /api/scores as received-N.KVX in FOLDER and confirms it with 200.
// Usage: score_sink PORT FOLDER (PORT 0 takes a free one); prints the port it listens on, then serves until
// it is killed.
#include <httplib.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: score_sink PORT FOLDER\n";
    return 2;
  }
  const int wanted = std::atoi(argv[1]);
  const std::string folder = argv[2];
  std::atomic<int> count{0};
  httplib::Server server;
  server.Post("/api/scores", [&](const httplib::Request& request, httplib::Response& response) {
    const std::string name = folder + "/received-" + std::to_string(++count) + ".KVX";
    std::ofstream(name, std::ios::binary) << request.body;
    response.set_content(R"({"saved":"CBRENAX.KVX"})", "application/json");
  });
  const int port =
      wanted == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", wanted) ? wanted : -1);
  if (port < 0) {
    std::cerr << "score_sink: cannot listen on port " << wanted << '\n';
    return 1;
  }
  std::cout << port << std::endl;
  return server.listen_after_bind() ? 0 : 1;
}
