/*
 * Lays out a scan's counts as indented lines of text, one count to a line. The first group is
 * printed even at zero, the second just where something was counted, and a dry run gets a heading
 * that says nothing was written.
 */
#include <cstdio>
#include <utility>

#include "exchange/scan.hpp"

namespace kv::exchange {

std::string summary_text(const ScanSummary& s, bool dry_run) {
  std::string out;
  if (dry_run) out += "Dry run: nothing was written. The scan would give:\n";
  auto line = [&](const char* label, long n) {
    // A line needs 2 + 32 + 1 + 20 + 1 characters and the closing null, 57 in all, for labels up
    // to 32 characters and a 64-bit count.
    char buf[96];
    std::snprintf(buf, sizeof buf, "  %-32s %ld\n", label, n);
    out += buf;
  };
  const std::pair<const char*, long> always[] = {
      {"titles added", s.titles_added},       {"titles updated", s.titles_updated},
      {"songs written", s.songs},             {"files added", s.files_added},
      {"files updated", s.files_updated},     {"files unchanged", s.files_unchanged},
      {"files unreadable", s.files_unreadable},
  };
  for (const auto& [label, n] : always) line(label, n);
  const std::pair<const char*, long> seldom[] = {
      {"files without tags", s.files_untagged},
      {"files gone", s.files_gone},
      {"titles removed", s.titles_removed},
      {"songs left out (over 99)", s.songs_left_out},
      {"other files (not music)", s.other_files},
      {"artists added", s.artists_added},
      {"categories added", s.categories_added},
      {"media added", s.media_added},
  };
  for (const auto& [label, n] : seldom) {
    if (n > 0) line(label, n);
  }
  return out;
}

}  // namespace kv::exchange
