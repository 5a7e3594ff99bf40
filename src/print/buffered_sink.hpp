// Collects a renderer's output and hands it to the sink in pieces of 64 KiB, so that a
// printer pipe or a file gets few large writes. The first refusal is kept.
#pragma once

#include <string>
#include <string_view>

#include "print/renderer.hpp"

namespace kv::print {

class BufferedSink {
 public:
  explicit BufferedSink(Sink sink) : sink_(std::move(sink)) { buffer_.reserve(kPiece); }

  bool put(std::string_view bytes) {
    if (failed_) return false;
    buffer_.append(bytes);
    if (buffer_.size() >= kPiece) return flush();
    return true;
  }
  bool flush() {
    if (failed_) return false;
    if (!buffer_.empty() && !sink_(buffer_)) failed_ = true;
    buffer_.clear();
    return !failed_;
  }
  bool failed() const { return failed_; }

 private:
  static constexpr std::size_t kPiece = 64 * 1024;
  Sink sink_;
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace kv::print
