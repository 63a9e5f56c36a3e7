#pragma once
// A raw TCP connection to the class server on loopback from a source address of the caller's choice: another
// loopback address (127.0.0.2 ...) is another machine to the server. For the tests and the benchmarks.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace manyfold::testing {

// The connected socket, or -1.
inline int connectFrom(const char* source, int port) {
  const int connection = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  ::inet_pton(AF_INET, source, &from.sin_addr);
  if (::bind(connection, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0) {
    ::close(connection);
    return -1;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(connection);
    return -1;
  }
  return connection;
}

}  // namespace manyfold::testing
