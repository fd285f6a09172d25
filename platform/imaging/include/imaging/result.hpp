// What a step of the pixel engine gives back: its value, or why it failed. The reason is one
// line for the user ("PNG: file is truncated") together with the kind of failure, so that a
// caller can tell a file that is too large from one that is damaged without reading the words.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace imaging {

enum class Failure {
  Damaged,       // the data contradicts itself or the format
  Truncated,     // the data ends before the image does
  TooLarge,      // over the pixel limit of one image or of a whole load
  TooManyPages,  // more pages than one load may hold
  Unsupported,   // a valid file of a kind this engine does not read (lossless JPEG, say)
  NotAnImage,    // no signature of a known format
  OutOfMemory,
  BadArgument,  // the caller asked for something that cannot be done
};

// Why something failed, for the caller's one-line error.
struct Error {
  std::string message;
  Failure kind = Failure::Damaged;
};

inline Error failure(Failure kind, std::string message) { return Error{std::move(message), kind}; }

// A value or an Error. Built from either; a failed result converts to any other Result, so
// that a step's failure is handed on with `return r.error();`.
template <typename T = void>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}      // NOLINT: a value is a success
  Result(Error error) : error_(std::move(error)) {}  // NOLINT: an error is a failure

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }

  // Only on success.
  T &value() & { return *value_; }
  const T &value() const & { return *value_; }
  T &&value() && { return std::move(*value_); }
  T &operator*() & { return *value_; }
  const T &operator*() const & { return *value_; }
  T *operator->() { return &*value_; }
  const T *operator->() const { return &*value_; }

  // Only on failure.
  const Error &error() const & { return error_; }
  Error &&error() && { return std::move(error_); }

 private:
  std::optional<T> value_;
  Error error_;
};

// A step that gives nothing but success or a reason.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : failed_(true), error_(std::move(error)) {}  // NOLINT: a failure

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const Error &error() const & { return error_; }
  Error &&error() && { return std::move(error_); }

 private:
  bool failed_ = false;
  Error error_;
};

}  // namespace imaging
