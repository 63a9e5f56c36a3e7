// The interfaces from getifaddrs(3).
#include "class/reachable_addresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>

namespace manyfold {

namespace {

constexpr std::string_view kEveryAddress = "0.0.0.0";
constexpr std::string_view kLoopback = "127.0.0.1";

std::vector<std::string> interfaceAddresses() {
  std::vector<std::string> addresses;
  ifaddrs* interfaces = nullptr;
  if (::getifaddrs(&interfaces) != 0) return addresses;
  for (const ifaddrs* interface = interfaces; interface != nullptr; interface = interface->ifa_next) {
    // An interface can be listed without an address, so the null test has to come before the
    // family is read.
    if (interface->ifa_addr == nullptr || interface->ifa_addr->sa_family != AF_INET) continue;
    if ((interface->ifa_flags & IFF_UP) == 0U || (interface->ifa_flags & IFF_LOOPBACK) != 0U) continue;
    std::array<char, INET_ADDRSTRLEN> text{};
    sockaddr_in address{};
    // Copied into a real sockaddr_in, since reading it through a cast pointer would break the
    // aliasing rules.
    std::copy_n(reinterpret_cast<const char*>(interface->ifa_addr), sizeof address, reinterpret_cast<char*>(&address));
    if (::inet_ntop(AF_INET, &address.sin_addr, text.data(), text.size()) == nullptr) continue;
    std::string found(text.data());
    if (std::find(addresses.begin(), addresses.end(), found) == addresses.end()) addresses.push_back(found);
  }
  ::freeifaddrs(interfaces);
  return addresses;
}

}  // namespace

std::vector<std::string> reachableAddresses(const std::string& bindAddress) {
  if (bindAddress != kEveryAddress) return {bindAddress};
  std::vector<std::string> addresses = interfaceAddresses();
  // Also reached when getifaddrs fails, so the result always holds at least one address.
  if (addresses.empty()) addresses.emplace_back(kLoopback);
  return addresses;
}

std::string studentAddress(const std::string& address, int port) {
  return "http://" + address + ":" + std::to_string(port) + "/";
}

}  // namespace manyfold
