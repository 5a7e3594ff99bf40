/*
 * Checks the text of an import's progress line and the moments at which it is drawn, with elapsed
 * time and clock readings passed in as arguments, so that no test has to wait.
 */
#include "exchange/progress_bar.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kv::exchange {
namespace {

using namespace std::chrono_literals;

TEST(ProgressBar, ALineShowsShareCountsRateAndTimeLeft) {
  ImportProgress p;
  p.file = 1;
  p.files = 2;
  // Half of the first of two files is a quarter of the whole.
  p.done = 50;
  p.total = 100;
  p.songs = 250000;
  p.titles = 25000;
  const std::string line = ProgressBar::line(p, 5.0, 79);
  EXPECT_EQ(line.size(), 79u);
  // A quarter of two files after 5 s: 15 s left; 50,000 songs a second.
  EXPECT_EQ(line.substr(line.find(']')),
            "] 25%  250,000 songs, 25,000 titles  50,000 songs/s  0:15 left");
  // The bar starts after the "[" at position 0, so its width is the position of "]" less one. A
  // quarter of it, rounded down, is filled.
  const std::size_t bar = line.find(']') - 1;
  const auto full = static_cast<std::size_t>(std::count(line.begin(), line.end(), '#'));
  EXPECT_EQ(full, bar / 4);
  EXPECT_EQ(line.substr(1, bar), std::string(full, '#') + std::string(bar - full, '.'));
}

TEST(ProgressBar, DrawsOnlyAfterASecondAndAtMostTenTimesASecond) {
  char* text = nullptr;
  std::size_t size = 0;
  // The text and its size are up to date only after a flush or close, hence the fflush before each
  // look at size. The buffer is freed after the stream is closed.
  std::FILE* out = open_memstream(&text, &size);
  const auto start = ProgressBar::Clock::now();
  ProgressBar bar(out, start);
  ImportProgress p;
  p.files = 1;
  p.file = 1;
  p.total = 10;
  bar.update(p, start + 900ms);
  std::fflush(out);
  EXPECT_EQ(size, 0u) << "an import of under a second shows no bar";
  bar.update(p, start + 1100ms);
  std::fflush(out);
  const std::size_t first = size;
  EXPECT_GT(first, 0u);
  bar.update(p, start + 1150ms);
  std::fflush(out);
  EXPECT_EQ(size, first) << "redrawn within a tenth of a second";
  bar.update(p, start + 1250ms);
  bar.finish();
  std::fclose(out);
  const std::string all(text, size);
  std::free(text);
  EXPECT_EQ(all.substr(all.size() - 4), "\r\x1b[K") << "the line is cleared at the end";
}

}  // namespace
}  // namespace kv::exchange
