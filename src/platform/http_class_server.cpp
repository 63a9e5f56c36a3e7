// One POST per file with cpp-httplib: bounded waits for the connection and each read and write, no
// redirect followed, and an answer's body read only as far as a reason needs. What a status means is the
// upload protocol's table; only 200 with {"saved": NAME} confirms. This is built into the class client's
// module (class_client_module.cpp), which the lesson loads only when a class server is set.
#include "platform/http_class_server.h"

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <utility>

#include "scorefile/upload_protocol.h"

namespace manyfold {

namespace {
constexpr std::size_t kMostAnswerBytes = 4096;
constexpr std::size_t kMostReasonCharacters = 200;
constexpr time_t kConnectSeconds = 3;
constexpr time_t kReadWriteSeconds = 10;
// A note is worth nothing late: the next one says the same.
constexpr time_t kNoteSeconds = 2;

// A reason to show: the server's "error" text when its answer has one, else the status.
std::string answerReason(int status, const std::string& body) {
  std::string reason = "the class server answered " + std::to_string(status);
  constexpr std::string_view kErrorField = "\"error\":\"";
  const std::size_t start = body.find(kErrorField);
  if (start == std::string::npos) return reason;
  std::string text;
  // Only printable ASCII is kept, since the reason ends up on a terminal where control characters
  // would act. Dropped characters do not count towards the limit.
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

Result<bool> HttpClassServer::sendNote(std::string_view note) {
  httplib::Client client(address_.host, address_.port);
  client.set_connection_timeout(kNoteSeconds);
  client.set_read_timeout(kNoteSeconds);
  client.set_write_timeout(kNoteSeconds);
  client.set_follow_location(false);
  httplib::Headers headers;
  if (!runId_.empty()) headers.emplace(std::string(kRunHeader), runId_);
  const httplib::Result result =
      client.Post(address_.basePath + "api/progress", headers, std::string(note), "application/json");
  if (!result)
    return Status{ResultCode::Failed, "cannot reach the class server: " + httplib::to_string(result.error())};
  if (result->status == 204) return false;
  if (result->status != 200) return Status{ResultCode::Failed, answerReason(result->status, result->body)};
  const nlohmann::json answer = nlohmann::json::parse(result->body.substr(0, kMostAnswerBytes), nullptr, false);
  if (!answer.is_object()) return false;
  const auto stop = answer.find("stop");
  return stop != answer.end() && stop->is_boolean() && stop->get<bool>();
}

}  // namespace manyfold
