#pragma once
// How a failed expectation on a Status or a Result shows it: its code's name and its message.
#include <ostream>
#include <string>
#include <string_view>

#include "seams/result.h"

namespace manyfold {

inline std::string_view codeName(ResultCode code) {
  switch (code) {
    case ResultCode::Ok: return "Ok";
    case ResultCode::NameTaken: return "NameTaken";
    case ResultCode::NoSpace: return "NoSpace";
    case ResultCode::NotPermitted: return "NotPermitted";
    case ResultCode::NotThere: return "NotThere";
    case ResultCode::Refused: return "Refused";
    case ResultCode::TooLarge: return "TooLarge";
    case ResultCode::Busy: return "Busy";
    case ResultCode::Failed: return "Failed";
  }
  return "?";
}

// "Ok", or the code and the message: "NoSpace: File too large", for tests that carry an outcome as text (out
// of a child process, say).
inline std::string describe(const Status& status) {
  if (status.ok()) return "Ok";
  return std::string(codeName(status.code())) + ": " + status.message();
}

inline void PrintTo(ResultCode code, std::ostream* out) { *out << codeName(code); }

inline void PrintTo(const Status& status, std::ostream* out) {
  *out << codeName(status.code());
  if (!status.ok()) *out << " \"" << status.message() << "\"";
}

}  // namespace manyfold
