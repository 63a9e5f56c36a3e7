// The baseline of the students at a real pace: a static file server on the same event-driven library as the
// class server (libmicrohttpd, epoll, as many event threads), serving the browser lesson's files from memory,
// gzip-compressed when asked, and answering every progress note 204 without reading it. It prints its port
// as the class server does and serves until SIGTERM.
// Usage: bench_mhd_static --site FOLDER (other words, as the class server is given them, are passed over)
#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <signal.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

namespace {

struct SiteFile {
  std::string plain;
  std::string gzipped;
  const char* type;
};

std::string gzipped(const std::string& bytes) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  std::string packed(deflateBound(&stream, bytes.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(packed.size());
  deflate(&stream, Z_FINISH);
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  return packed;
}

using Site = std::map<std::string, SiteFile>;

MHD_Result answer(MHD_Connection* connection, int status, std::string_view body, const char* type, bool gzip) {
  MHD_Response* response =
      MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_PERSISTENT);
  if (type != nullptr) MHD_add_response_header(response, "Content-Type", type);
  if (gzip) MHD_add_response_header(response, "Content-Encoding", "gzip");
  const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(status), response);
  MHD_destroy_response(response);
  return queued;
}

MHD_Result access(void* siteFiles, MHD_Connection* connection, const char* url, const char* method,
                  const char* /*version*/, const char* /*data*/, size_t* dataSize, void** state) {
  static int started = 0;
  if (*state == nullptr) {
    *state = &started;  // the first call of a request comes before its body
    return MHD_YES;
  }
  if (*dataSize > 0) {
    *dataSize = 0;  // a note's body, taken and passed over
    return MHD_YES;
  }
  if (std::strcmp(method, "POST") == 0) return answer(connection, MHD_HTTP_NO_CONTENT, {}, nullptr, false);
  if (std::strcmp(url, "/api/class") == 0) {
    return answer(connection, MHD_HTTP_OK, R"({"classServer":1})", "application/json", false);
  }
  const Site& site = *static_cast<const Site*>(siteFiles);
  const auto file = site.find(std::strcmp(url, "/") == 0 ? std::string("index.html") : std::string(url + 1));
  if (file == site.end()) return answer(connection, MHD_HTTP_NOT_FOUND, "not here", "text/plain", false);
  const char* accepted = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Accept-Encoding");
  const bool gzip = accepted != nullptr && std::strstr(accepted, "gzip") != nullptr;
  return answer(connection, MHD_HTTP_OK, gzip ? file->second.gzipped : file->second.plain, file->second.type, gzip);
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  Site site;
  for (int index = 1; index + 1 < argc; ++index) {
    if (std::string_view(argv[index]) == "--site") folder = argv[index + 1];
  }
  const std::pair<const char*, const char*> files[] = {{"index.html", "text/html; charset=utf-8"},
                                                       {"manyfold.js", "text/javascript"},
                                                       {"manyfold.wasm", "application/wasm"}};
  for (const auto& [name, type] : files) {
    std::ifstream file(folder + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (bytes.str().empty()) {
      std::cerr << "bench_mhd_static: no " << folder << "/" << name << "\n";
      return 1;
    }
    site[name] = {bytes.str(), gzipped(bytes.str()), type};
  }
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  sockaddr_in loopback{};
  loopback.sin_family = AF_INET;
  loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  MHD_Daemon* daemon =
      MHD_start_daemon(MHD_USE_EPOLL_INTERNAL_THREAD, 0, nullptr, nullptr, &access, &site, MHD_OPTION_SOCK_ADDR,
                       &loopback, MHD_OPTION_THREAD_POOL_SIZE, 16U, MHD_OPTION_CONNECTION_LIMIT, 2000U,
                       MHD_OPTION_CONNECTION_TIMEOUT, 75U, MHD_OPTION_END);
  if (daemon == nullptr) return 1;
  const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
  std::cout << "teacher: http://127.0.0.1:" << info->port << "/teacher?key=00000000000000000000000000000000\n"
            << std::flush;
  int signal = 0;
  sigwait(&stop, &signal);
  MHD_stop_daemon(daemon);
  return 0;
}
