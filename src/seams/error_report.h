#pragma once
// Where the lesson also reports a failure, besides the screen: standard error for the program, the console in
// the browser, a string in the tests. A report is one line, without its line end.
#include <ostream>
#include <string>

namespace manyfold {

class ErrorReport {
 public:
  virtual ~ErrorReport() = default;
  virtual void report(const std::string& line) = 0;
};

// The reports as lines of a stream.
class StreamErrorReport final : public ErrorReport {
 public:
  explicit StreamErrorReport(std::ostream& out) : out_(out) {}
  void report(const std::string& line) override { out_ << line << '\n'; }

 private:
  std::ostream& out_;
};

}  // namespace manyfold
