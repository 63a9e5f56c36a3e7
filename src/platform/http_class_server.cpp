// One POST per file with cpp-httplib: bounded waits for the connection and each read and write, no
// redirect followed, and an answer's body read only as far as a reason needs. What a status means is the
// upload protocol's table; only 200 with {"saved": NAME} confirms.
#include "platform/http_class_server.h"

#include <httplib.h>
#include <sys/random.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <nlohmann/json.hpp>
#include <utility>

#include "scorefile/same_run.h"
#include "scorefile/upload_protocol.h"

namespace manyfold {

namespace {
constexpr std::string_view kScheme = "http://";
constexpr std::size_t kMostAnswerBytes = 4096;
constexpr std::size_t kMostReasonCharacters = 200;
constexpr time_t kConnectSeconds = 3;
constexpr time_t kReadWriteSeconds = 10;
constexpr std::string_view kHostCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-";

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
    address.host = authority.substr(1, close - 1);
    if (address.host.empty() || address.host.find_first_not_of("0123456789abcdefABCDEF:.") != std::string::npos) {
      return readProblem<Result>("\"" + address.host + "\" is not an IPv6 address");
    }
    const std::string_view rest = authority.substr(close + 1);
    if (!rest.empty() && !rest.starts_with(':')) return readProblem<Result>("only a port may follow the IPv6 address");
    if (!rest.empty()) portText = rest.substr(1);
    if (!rest.empty() && portText.empty()) return readProblem<Result>("the port after \":\" is missing");
  } else {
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

// A reason to show: the server's "error" text when its answer has one, else the status.
std::string answerReason(int status, const std::string& body) {
  std::string reason = "the class server answered " + std::to_string(status);
  constexpr std::string_view kErrorField = "\"error\":\"";
  const std::size_t start = body.find(kErrorField);
  if (start == std::string::npos) return reason;
  std::string text;
  for (std::size_t at = start + kErrorField.size(); at < body.size() && body[at] != '"'; ++at) {
    const char character = body[at];
    if (text.size() == kMostReasonCharacters) break;
    if (character >= ' ' && character <= '~' && character != '\\') text += character;
  }
  return reason + ": " + text;
}

// The name the answer says the file was saved under: a 200 whose body is {"saved": NAME}; else nothing.
std::optional<std::string> confirmedName(int status, const std::string& body) {
  if (status != 200) return std::nullopt;
  const nlohmann::json answer = nlohmann::json::parse(body, nullptr, false);
  if (!answer.is_object()) return std::nullopt;
  const auto saved = answer.find("saved");
  if (saved == answer.end() || !saved->is_string() || saved->get<std::string>().empty()) return std::nullopt;
  return saved->get<std::string>();
}
}  // namespace

std::string makeRunId() {
  std::array<unsigned char, kRunIdLength / 2> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return {};  // no id: the server takes the saves by their bytes alone
    filled += static_cast<std::size_t>(got);
  }
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string id;
  for (const unsigned char byte : bytes) {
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
  const std::size_t pathStart = std::min(rest.find('/'), rest.size());
  const std::string_view authority = rest.substr(0, pathStart);
  if (authority.find('@') != std::string_view::npos) {
    return readProblem<Result>("the class server's address may not hold a user name: " + std::string(url));
  }
  ReadResult<ClassServerAddress> address = readAuthority(authority);
  if (!address.value) return readProblem<Result>(address.problem + ": " + std::string(url));
  std::string path(rest.substr(pathStart));
  if (path.find_first_of("?#") != std::string::npos || path.find_first_of(" \t\r\n") != std::string::npos) {
    return readProblem<Result>("the class server's address may hold no query, fragment or blank: " + std::string(url));
  }
  if (!path.ends_with('/')) path += '/';
  address.value->basePath = path;
  return address;
}

Status HttpClassServer::send(std::string_view bytes) {
  httplib::Client client(address_.host, address_.port);
  client.set_connection_timeout(kConnectSeconds);
  client.set_read_timeout(kReadWriteSeconds);
  client.set_write_timeout(kReadWriteSeconds);
  client.set_follow_location(false);
  client.set_keep_alive(false);
  httplib::Request request;
  request.method = "POST";
  request.path = address_.basePath + "api/scores";
  request.set_header("Content-Type", "application/octet-stream");
  if (!runId_.empty()) request.set_header(std::string(kRunHeader), runId_);
  request.body.assign(bytes);
  std::string answer;
  request.content_receiver = [&answer](const char* data, size_t length, uint64_t, uint64_t) {
    answer.append(data, std::min(length, kMostAnswerBytes - std::min(answer.size(), kMostAnswerBytes)));
    return true;
  };
  const httplib::Result result = client.send(request);
  if (!result) return {ResultCode::Failed, "cannot reach the class server: " + httplib::to_string(result.error())};
  if (confirmedName(result->status, answer)) return {};
  if (result->status == 200) {
    return {ResultCode::Failed,
            "the answer at this address confirms nothing (no {\"saved\": NAME}); is it the class server?"};
  }
  const std::string reason = answerReason(result->status, answer);
  return {uploadOutcome(result->status) == UploadOutcome::Never ? ResultCode::Refused : ResultCode::Failed, reason};
}

}  // namespace manyfold
