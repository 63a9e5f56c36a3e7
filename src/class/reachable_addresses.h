#pragma once
// The addresses of this computer that the other machines of the room can reach, for the student address
// printed at start and shown to the teacher.
#include <string>
#include <vector>

namespace manyfold {

// For a server listening on every address: the IPv4 address of each interface that is up, loopback
// excepted; 127.0.0.1 when there is none. For one address: that one.
std::vector<std::string> reachableAddresses(const std::string& bindAddress);

// "http://ADDRESS:PORT/".
std::string studentAddress(const std::string& address, int port);

}  // namespace manyfold
