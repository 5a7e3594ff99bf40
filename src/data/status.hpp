// What a store call came to: ok, or the store's error code and its text (errors.hpp).
//
// A Status is one int: copying or returning one allocates nothing, and text() builds the
// text only when asked. [[nodiscard]]: a call whose status is ignored warns.
//
//   if (const Status s = table.open(); !s.ok()) show("Cannot Open " + s.text());
#pragma once

#include <string>
#include <type_traits>

#include "data/errors.hpp"

namespace kv::data {

class [[nodiscard]] Status {
 public:
  constexpr Status() = default;  // ok
  constexpr explicit Status(int code) : code_(code) {}

  constexpr bool ok() const { return code_ == OK; }
  constexpr int code() const { return code_; }            // 0 when ok, else 33, 35, 40, ...
  std::string text() const { return error_text(code_); }  // "" when ok

  friend bool operator==(const Status&, const Status&) = default;

 private:
  int code_ = OK;
};
static_assert(std::is_trivially_copyable_v<Status> && sizeof(Status) == sizeof(int));

}  // namespace kv::data
