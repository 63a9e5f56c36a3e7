#pragma once
// The HTTP status codes the class server answers with, named once for the transport and the handlers. What
// each tells a client that sent a score file is in the upload protocol's table (scorefile/upload_protocol.h).
#include <cstddef>
#include <string>

namespace manyfold::http_status {

inline constexpr int kOk = 200;
inline constexpr int kNoContent = 204;
inline constexpr int kSeeOther = 303;
inline constexpr int kNotModified = 304;
inline constexpr int kBadRequest = 400;  // a progress note that is not one
inline constexpr int kForbidden = 403;
inline constexpr int kNotFound = 404;
inline constexpr int kMethodNotAllowed = 405;
inline constexpr int kRequestTimeout = 408;
inline constexpr int kTooLarge = 413;
inline constexpr int kUnsupportedType = 415;
inline constexpr int kUnprocessable = 422;  // an upload that is no score file a lesson writes
inline constexpr int kTooManyRequests = 429;
inline constexpr int kHeaderTooLarge = 431;
inline constexpr int kServerError = 500;
inline constexpr int kCannotSave = 507;  // the folder cannot take the file now: the page sends it again later

// "a request's body is at most 1 MiB" (or "4 KiB"), from the bound itself.
inline std::string bodyLimitText(std::size_t bytes) {
  const bool mebibytes = bytes % (std::size_t{1024} * 1024) == 0;
  return "a request's body here is at most " + (mebibytes ? std::to_string(bytes / (std::size_t{1024} * 1024)) + " MiB"
                                                          : std::to_string(bytes / 1024) + " KiB");
}

}  // namespace manyfold::http_status
