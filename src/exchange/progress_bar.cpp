/*
 * Keeps one line of import progress on a terminal, redrawn in place. update() decides by the clock
 * whether to draw and prints what line() builds from its arguments alone. finish() wipes the line
 * and clears drawn_, so a later update() may draw at once. With a null out_ neither writes.
 */
#include "exchange/progress_bar.hpp"

#include <algorithm>
#include <cmath>

namespace kv::exchange {

namespace {

// 1234567 as "1,234,567".
std::string grouped(long long n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: in 1234567 before the 2 and
    // the 5.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return n < 0 ? "-" + out : out;
}

std::string clock_text(double seconds) {
  const long s = std::lround(std::max(0.0, seconds));
  char buf[32];
  if (s >= 3600) {
    std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  } else {
    std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
  }
  return buf;
}

}  // namespace

ProgressBar::ProgressBar(std::FILE* out, Clock::time_point start) : out_(out), start_(start) {}

std::string ProgressBar::line(const ImportProgress& p, double seconds, int width) {
  double share = 0;
  if (p.files > 0) {
    const double in_file = p.total > 0 ? std::min(1.0, double(p.done) / double(p.total)) : 0.0;
    // Files weigh the same whatever their size: half way through file 2 of 4 is (1 + 0.5) / 4 =
    // 0.375, shown as 37%. After 30 seconds that leaves 30 * 0.625 / 0.375 = 50.
    share = (double(p.file > 0 ? p.file - 1 : 0) + in_file) / double(p.files);
  }
  const double rate = seconds > 0 ? double(p.songs) / seconds : 0;
  std::string tail = ' ' + std::to_string(std::lround(std::floor(share * 100))) + "%  " +
                     grouped(p.songs) + " songs, " + grouped(p.titles) + " titles  " +
                     grouped(std::llround(rate)) + " songs/s";
  if (share > 0.001) tail += "  " + clock_text(seconds * (1 - share) / share) + " left";
  const int bar = std::max(10, width - static_cast<int>(tail.size()) - 2);
  const int full = static_cast<int>(std::floor(share * bar));
  std::string s = '[' + std::string(static_cast<std::size_t>(full), '#') +
                  std::string(static_cast<std::size_t>(bar - full), '.') + "]" + tail;
  // The bar keeps at least 10 cells, so a narrow width cuts the tail.
  if (static_cast<int>(s.size()) > width) s.resize(static_cast<std::size_t>(width));
  return s;
}

void ProgressBar::update(const ImportProgress& p, Clock::time_point now) {
  if (!out_) return;
  if (now - start_ < std::chrono::seconds(1)) return;
  // drawn_ is tested first because last_ means nothing before the first drawing.
  if (drawn_ && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  drawn_ = true;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  std::fprintf(out_, "\r%s\x1b[K", line(p, seconds).c_str());
  std::fflush(out_);
}

void ProgressBar::finish() {
  if (!out_ || !drawn_) return;
  std::fputs("\r\x1b[K", out_);
  std::fflush(out_);
  drawn_ = false;
}

}  // namespace kv::exchange
