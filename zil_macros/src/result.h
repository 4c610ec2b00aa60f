// Failures of the front end are values: a Result holds the record or one
// error value, by default an Error (a diagnostic on input tokens). The input
// decoder's errors (DecodeError, bridge.h) and the reasons of its record
// checks use the same Result with their own error type.
#ifndef ZIL_MACROS_RESULT_H
#define ZIL_MACROS_RESULT_H

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "tokens.h"

namespace zil {

// One diagnostic: its message and the input tokens its span runs from and to.
// A token index of an Open token stands for the whole group, of a Close token
// for the closing delimiter; kCallSite for the macro invocation.
struct Error {
  std::string message;
  std::uint32_t start = kCallSite;
  std::uint32_t end = kCallSite;

  static Error at(std::uint32_t token, std::string message) {
    return Error{std::move(message), token, token};
  }
  static Error between(std::uint32_t first, std::uint32_t last, std::string message) {
    return Error{std::move(message), first, last};
  }
};

// What stops an invocation that has no diagnostic on the input: a fault of
// the engine (a hash state that does not fit, a search that found none). The
// bridge makes the invocation fail with `text`.
struct Failure {
  std::string text;
};

template <class T, class E = Error>
class Result {
 public:
  // By reference: a value or error passed on (`return status.take_error();`)
  // is moved straight in, with no copy of its own in the caller's frame.
  Result(const T& value) : value_(value) {}        // NOLINT: implicit by design
  Result(T&& value) : value_(std::move(value)) {}  // NOLINT
  Result(const E& error) : error_(error) {}        // NOLINT
  Result(E&& error) : error_(std::move(error)) {}  // NOLINT

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  const E& error() const { return error_; }
  E&& take_error() { return std::move(error_); }

 private:
  std::optional<T> value_;
  E error_{};
};

// Result of an operation with no value.
struct Unit {};
template <class E = Error>
using StatusOf = Result<Unit, E>;
using Status = StatusOf<>;
inline Status success() { return Unit{}; }

}  // namespace zil

#endif  // ZIL_MACROS_RESULT_H
