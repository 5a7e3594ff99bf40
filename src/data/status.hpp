// The outcome of a store operation: ok, or the store's error code and its text.
#pragma once

#include <string>
#include <utility>

namespace kv::data {

class [[nodiscard]] Status {
 public:
  Status() = default;  // ok
  Status(int code, std::string text) : code_(code), text_(code == 0 ? std::string() : std::move(text)) {}

  bool ok() const { return code_ == 0; }
  int code() const { return code_; }
  const std::string& text() const { return text_; }

 private:
  int code_ = 0;
  std::string text_;
};

}  // namespace kv::data
