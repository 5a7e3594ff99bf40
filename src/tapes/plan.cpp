#include "tapes/plan.hpp"

#include <algorithm>
#include <cstdlib>

namespace kv::tapes {

std::string tape_name(int minutes) {
  std::string name = std::to_string(minutes);
  for (int t : kTapes)
    if (t == minutes) return name.insert(0, 1, 'C');
  return name + " min";
}

int run_seconds(const std::vector<int>& seconds, int first, int count, int gap) {
  int total = 0;
  for (int i = first; i < first + count; ++i) total += seconds[static_cast<std::size_t>(i)];
  return total + (count > 1 ? (count - 1) * gap : 0);
}

namespace {

// The songs from first on that go on a side of side_secs: as many as fit, or the first
// alone when it is longer than the side.
int fitting(const std::vector<int>& seconds, int first, int side_secs, int gap) {
  const int n = static_cast<int>(seconds.size());
  if (first >= n) return 0;
  int count = 0, used = 0;
  while (first + count < n) {
    const int next = used + (count > 0 ? gap : 0) + seconds[static_cast<std::size_t>(first + count)];
    if (next > side_secs) break;
    used = next;
    ++count;
  }
  return count > 0 ? count : 1;
}

Side side(const std::vector<int>& seconds, int first, int count, int side_secs, int gap) {
  Side s{.first = first, .count = count};
  s.used = run_seconds(seconds, first, count, gap);
  s.left = side_secs - s.used;
  return s;
}

}  // namespace

Plan plan_sides(const std::vector<int>& seconds, int side_secs, int gap,
                std::optional<int> break_at) {
  const int n = static_cast<int>(seconds.size());
  const int a_count =
      break_at ? std::clamp(*break_at, 0, n) : fitting(seconds, 0, side_secs, gap);
  Plan p;
  p.break_at = a_count;
  p.a = side(seconds, 0, a_count, side_secs, gap);
  p.b = side(seconds, a_count, fitting(seconds, a_count, side_secs, gap), side_secs, gap);
  p.left_over_first = a_count + p.b.count;
  p.left_over_count = n - p.left_over_first;
  return p;
}

std::vector<int> fill_side(const std::vector<int>& candidates, int seconds_left, int gap,
                           bool side_empty) {
  // Every song costs its length and one gap; an empty side gives one gap back.
  const int capacity = seconds_left + (side_empty ? gap : 0);
  if (capacity <= 0) return {};
  const auto cap = static_cast<std::size_t>(capacity);
  // by[s]: the candidate that first reached the sum s (-1: not reached), scanning the
  // candidates in order, so each sum keeps the earliest candidates that make it.
  std::vector<int> by(cap + 1, -1);
  std::vector<int> from(cap + 1, -1);  // the sum before that candidate was added
  std::vector<char> reached(cap + 1, 0);
  reached[0] = 1;
  for (int i = 0; i < static_cast<int>(candidates.size()); ++i) {
    const int cost = candidates[static_cast<std::size_t>(i)] + gap;
    if (candidates[static_cast<std::size_t>(i)] <= 0 || cost > capacity) continue;
    for (int s = capacity; s >= cost; --s) {
      const auto us = static_cast<std::size_t>(s);
      if (!reached[us] && reached[us - static_cast<std::size_t>(cost)]) {
        reached[us] = 1;
        by[us] = i;
        from[us] = s - cost;
      }
    }
  }
  int best = capacity;
  while (best > 0 && !reached[static_cast<std::size_t>(best)]) --best;
  std::vector<int> chosen;
  for (int s = best; s > 0; s = from[static_cast<std::size_t>(s)]) chosen.push_back(by[static_cast<std::size_t>(s)]);
  std::sort(chosen.begin(), chosen.end());
  return chosen;
}

std::string minutes_text(int seconds) {
  const int a = std::abs(seconds);
  std::string ss = std::to_string(a % 60);
  if (ss.size() < 2) ss.insert(0, 1, '0');
  std::string out = seconds < 0 ? "-" : "";
  out += std::to_string(a / 60);
  out += ':';
  out += ss;
  return out;
}

}  // namespace kv::tapes
