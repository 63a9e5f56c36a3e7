// Reading the class server's address by hand (it is a few characters, and the lesson links no HTTP library),
// and the run id from getrandom.
#include "platform/class_server_address.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <optional>

#include "scorefile/same_run.h"

namespace manyfold {

namespace {
constexpr std::string_view kScheme = "http://";
constexpr std::string_view kHostCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-";

// The whole text must be the number: "80a" leaves `end` short of the text's end, and "99999999999"
// fails as too large for an int.
std::optional<int> portNumber(std::string_view text) {
  int port = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (text.empty() || failure != std::errc{} || end != text.data() + text.size() || port < 1 || port > 65535) {
    return std::nullopt;
  }
  return port;
}

// The host and the port of "HOST[:PORT]" or "[IPV6][:PORT]".
ReadResult<ClassServerAddress> readAuthority(std::string_view authority) {
  using Result = ClassServerAddress;
  ClassServerAddress address;
  std::string_view portText;
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return readProblem<Result>("the IPv6 address has no closing \"]\"");
    // "[::1]:8080" has its "]" at 4, so the host is the 3 characters from 1, "::1", and the rest
    // is ":8080".
    address.host = authority.substr(1, close - 1);
    // Only the characters are checked here, not the address's form; the dot admits an IPv4 tail.
    if (address.host.empty() || address.host.find_first_not_of("0123456789abcdefABCDEF:.") != std::string::npos) {
      return readProblem<Result>("\"" + address.host + "\" is not an IPv6 address");
    }
    const std::string_view rest = authority.substr(close + 1);
    if (!rest.empty() && !rest.starts_with(':')) return readProblem<Result>("only a port may follow the IPv6 address");
    if (!rest.empty()) portText = rest.substr(1);
    // Told here, since an empty portText further down means that no port was given and leaves 80
    // in place.
    if (!rest.empty() && portText.empty()) return readProblem<Result>("the port after \":\" is missing");
  } else {
    // The first colon ends the host, so an IPv6 address without brackets does not pass: fe80::1
    // gives the host "fe80" and the port text ":1", which portNumber refuses.
    const std::size_t colon = authority.find(':');
    address.host = authority.substr(0, colon);
    if (colon != std::string_view::npos) {
      portText = authority.substr(colon + 1);
      if (portText.empty()) return readProblem<Result>("the port after \":\" is missing");
    }
    if (address.host.empty()) return readProblem<Result>("the address names no computer");
    if (address.host.find_first_not_of(kHostCharacters) != std::string::npos) {
      return readProblem<Result>("\"" + address.host + "\" is not a computer's name or address");
    }
  }
  if (!portText.empty()) {
    const std::optional<int> port = portNumber(portText);
    if (!port) return readProblem<Result>("\"" + std::string(portText) + "\" is not a port from 1 to 65535");
    address.port = *port;
  }
  return {address, ""};
}

}  // namespace

std::string makeRunId() {
  std::array<unsigned char, kRunIdLength / 2> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // getrandom may give fewer bytes than asked or be interrupted by a signal, so the loop asks
    // again for what is still lacking.
    const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return {};  // no id: the server takes the saves by their bytes alone
    filled += static_cast<std::size_t>(got);
  }
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string id;
  for (const unsigned char byte : bytes) {
    // The high half comes first and each byte gives two digits, so 0x0a becomes "0a" and the id's
    // length does not depend on the bytes drawn.
    id += kDigits[byte >> 4U];
    id += kDigits[byte & 0xFU];
  }
  return id;
}

ReadResult<ClassServerAddress> parseClassServerAddress(std::string_view url) {
  using Result = ClassServerAddress;
  if (url.starts_with("https://")) {
    return readProblem<Result>("the class server speaks plain http on the school's network, not https: " +
                               std::string(url));
  }
  if (!url.starts_with(kScheme)) {
    return readProblem<Result>("the class server's address must begin with http://: " + std::string(url));
  }
  const std::string_view rest = url.substr(kScheme.size());
  // Without a slash find gives npos, and substr would throw on it; rest.size() makes the path
  // empty instead.
  const std::size_t pathStart = std::min(rest.find('/'), rest.size());
  const std::string_view authority = rest.substr(0, pathStart);
  // Only the part before the path is searched, so a path may hold "@".
  if (authority.find('@') != std::string_view::npos) {
    return readProblem<Result>("the class server's address may not hold a user name: " + std::string(url));
  }
  ReadResult<ClassServerAddress> address = readAuthority(authority);
  if (!address.value) return readProblem<Result>(address.problem + ": " + std::string(url));
  std::string path(rest.substr(pathStart));
  // A "?" or "#" straight after the host or port, with no slash between, is still in the authority
  // and has been refused by readAuthority.
  if (path.find_first_of("?#") != std::string::npos || path.find_first_of(" \t\r\n") != std::string::npos) {
    return readProblem<Result>("the class server's address may hold no query, fragment or blank: " + std::string(url));
  }
  // An address without a path ends up with "/", and "/class" becomes "/class/", which keeps the
  // rule that basePath ends in a slash.
  if (!path.ends_with('/')) path += '/';
  address.value->basePath = path;
  return address;
}

}  // namespace manyfold
