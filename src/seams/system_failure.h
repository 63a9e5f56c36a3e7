#pragma once
// The system's error numbers as the codes that callers decide on, in one table, for every seam and writer
// that calls the system itself.
#include <cerrno>
#include <cstring>

#include "seams/result.h"

namespace manyfold {

inline ResultCode codeOfSystemError(int error) {
  switch (error) {
    case EEXIST: return ResultCode::NameTaken;
    // A limit on file size is a limit on what this account may store, as a quota is: the same file may be
    // taken once space is made, so it is no fault of the file.
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ResultCode::NoSpace;
    case EACCES:
    case EPERM:
    case EROFS: return ResultCode::NotPermitted;
    case ENOENT:
    case ENOTDIR: return ResultCode::NotThere;
    case EBUSY:
    case EAGAIN:
    case ETXTBSY: return ResultCode::Busy;
    default: return ResultCode::Failed;
  }
}

// The failure that `error` stands for: its code and the system's words for it ("No space left on device").
inline Status systemFailure(int error) {
  if (error == 0) return {ResultCode::Failed, "an unknown failure"};
  return {codeOfSystemError(error), std::strerror(error)};
}

}  // namespace manyfold
