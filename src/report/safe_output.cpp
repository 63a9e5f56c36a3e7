// The temporary file is made with O_EXCL beside the target (so the rename stays within one file system) and
// written through a small stream buffer over its descriptor, so that a large page is never held whole.
// rename() replaces a name, never what a link at that name points to. The file and then its folder are
// flushed, so that "Written" holds after a power cut too.
#include "report/safe_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <ostream>
#include <streambuf>
#include <string>

#include "report/class_folder.h"
#include "seams/system_failure.h"

namespace manyfold {

namespace {

// An output stream buffer over a file descriptor that remembers the first write error.
class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int descriptor) : descriptor_(descriptor) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }
  int failure() const { return failure_; }
  int sync() override { return flush() ? 0 : -1; }

 protected:
  int_type overflow(int_type character) override {
    if (!flush()) return traits_type::eof();
    if (!traits_type::eq_int_type(character, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(character);
      pbump(1);
    }
    return traits_type::not_eof(character);
  }

 private:
  bool flush() {
    const char* from = pbase();
    while (from < pptr() && failure_ == 0) {
      const ssize_t written = ::write(descriptor_, from, static_cast<std::size_t>(pptr() - from));
      if (written < 0 && errno == EINTR) continue;
      if (written < 0)
        failure_ = errno;
      else
        from += written;
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return failure_ == 0;
  }

  int descriptor_;
  int failure_ = 0;
  std::array<char, 65536> buffer_{};
};

// Refused when the target may not be written, saying why; keeps the mode of a file that is there.
Status refusal(const std::filesystem::path& target, mode_t& mode) {
  if (isScoreFileName(target.filename().string())) return {ResultCode::Refused, "refused: it has a score file's name"};
  struct stat status {};
  if (::lstat(target.c_str(), &status) != 0) {
    if (errno == ENOENT) return Status::success();
    return systemFailure(errno);
  }
  if (S_ISLNK(status.st_mode)) return {ResultCode::Refused, "refused: it is a symbolic link"};
  if (!S_ISREG(status.st_mode)) return {ResultCode::Refused, "refused: it is not a plain file"};
  mode = status.st_mode & 07777;
  return Status::success();
}

// A file system that cannot flush a folder at all says so with EINVAL; there is nothing more to wait for.
Status flushFolder(const std::filesystem::path& folder) {
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return systemFailure(errno);
  const bool flushed = ::fsync(descriptor) == 0 || errno == EINVAL;
  Status status = flushed ? Status::success() : systemFailure(errno);
  ::close(descriptor);
  return status;
}

}  // namespace

Status writeOutputFile(const std::filesystem::path& target, const std::function<void(std::ostream&)>& write) {
  mode_t mode = 0644;
  if (Status writable = refusal(target, mode); !writable) return writable;
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (descriptor < 0) return systemFailure(errno);
  DescriptorBuffer buffer(descriptor);
  std::ostream out(&buffer);
  write(out);
  out.flush();
  int failure = buffer.failure();
  if (failure == 0 && ::fchmod(descriptor, mode) != 0) failure = errno;
  // On the disk before it takes the old file's name, so that a power cut leaves the old file or the new one.
  if (failure == 0 && ::fsync(descriptor) != 0 && errno != EINVAL) failure = errno;
  if (::close(descriptor) != 0 && failure == 0) failure = errno;
  if (failure == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) failure = errno;
  if (failure != 0) {
    ::unlink(temporary.c_str());
    return systemFailure(failure);
  }
  if (Status flushed = flushFolder(folder); !flushed) {
    return {flushed.code(), "the file is in place but may not survive a power cut: " + flushed.message()};
  }
  return Status::success();
}

}  // namespace manyfold
