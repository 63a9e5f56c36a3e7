#pragma once
// The HTTP status codes the class server answers with, named once for the server and its uploads.

namespace manyfold::http_status {

inline constexpr int kOk = 200;
inline constexpr int kNoContent = 204;
inline constexpr int kBadRequest = 400;  // also an upload that is not a score file
inline constexpr int kForbidden = 403;
inline constexpr int kNotFound = 404;
inline constexpr int kTooLarge = 413;
inline constexpr int kUnsupportedType = 415;
inline constexpr int kTooManyRequests = 429;
inline constexpr int kServerError = 500;
inline constexpr int kCannotSave = 507;  // the folder cannot take the file now: the page sends it again later

}  // namespace manyfold::http_status
