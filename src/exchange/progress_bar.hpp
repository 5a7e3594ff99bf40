// The progress bar of a long import on standard error: drawn only on a terminal, only
// once the import has run for a second, and at most ten times a second.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "exchange/import.hpp"

namespace kv::exchange {

class ProgressBar {
 public:
  using Clock = std::chrono::steady_clock;

  // out: where to draw (a terminal); nullptr draws nothing.
  explicit ProgressBar(std::FILE* out, Clock::time_point start = Clock::now());

  void update(const ImportProgress& p, Clock::time_point now = Clock::now());
  // Clears the bar's line, when one was drawn.
  void finish();

  // One line of at most width columns: bar, share done, songs and titles, songs per
  // second and the time left.
  static std::string line(const ImportProgress& p, double seconds, int width = 79);

 private:
  std::FILE* out_;
  Clock::time_point start_;
  Clock::time_point last_{};
  bool drawn_ = false;
};

}  // namespace kv::exchange
