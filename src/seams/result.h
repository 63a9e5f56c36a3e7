#pragma once
// What an operation that can fail gives back: its value, or a code that a caller decides on and a message
// in words a teacher can act on. Decisions look at the code only; the message is for people.
#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace manyfold {

enum class ResultCode {
  Ok,
  NameTaken,     // another file holds the name a moment ago: choose another or try again
  NoSpace,       // the disk or a quota is full
  NotPermitted,  // this account may not do it
  NotThere,      // the file or folder is not there (any more)
  Refused,       // the input is not what it must be (not a score file, a bad setting); asking again cannot help
  TooLarge,      // the input is over its bound
  Busy,          // someone else has it now; the same request may succeed later
  Failed,        // anything else that went wrong on the way (an I/O error, a dropped connection)
};

// An outcome without a value.
class Status {
 public:
  Status() = default;
  Status(ResultCode code, std::string message) : code_(code), message_(std::move(message)) {
    assert(code != ResultCode::Ok && "a failure needs a code other than Ok");
  }
  static Status success() { return {}; }

  bool ok() const { return code_ == ResultCode::Ok; }
  explicit operator bool() const { return ok(); }
  ResultCode code() const { return code_; }
  const std::string& message() const { return message_; }
  friend bool operator==(const Status&, const Status&) = default;

 private:
  ResultCode code_ = ResultCode::Ok;
  std::string message_;
};

// A value, or the failure that kept it from being made.
template <typename Value>
class Result {
 public:
  Result(Value value) : value_(std::move(value)) {}       // NOLINT(google-explicit-constructor): a value is a success
  Result(Status failure) : status_(std::move(failure)) {  // NOLINT(google-explicit-constructor)
    assert(!status_.ok() && "a Result made from a Status holds a failure");
  }
  Result(ResultCode code, std::string message) : status_(code, std::move(message)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  ResultCode code() const { return status_.code(); }
  const std::string& message() const { return status_.message(); }
  const Status& status() const { return status_; }

  const Value& value() const& {
    assert(ok() && "value() of a failed Result");
    return *value_;
  }
  Value& value() & {
    assert(ok() && "value() of a failed Result");
    return *value_;
  }
  Value&& value() && {
    assert(ok() && "value() of a failed Result");
    return std::move(*value_);
  }
  const Value* operator->() const { return &value(); }
  Value* operator->() { return &value(); }
  const Value& operator*() const& { return value(); }
  Value& operator*() & { return value(); }

 private:
  std::optional<Value> value_;
  Status status_;
};

}  // namespace manyfold
