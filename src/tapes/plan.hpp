// Planning a title's songs onto the two sides of a tape, and filling the time left on a
// side from other songs. Times are in whole seconds; nothing here reads or writes a file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kv::tapes {

// The tapes offered, by their length in minutes (both sides): C46 to C120.
inline constexpr int kTapes[] = {46, 60, 90, 100, 120};
inline constexpr int kDefaultTape = 60;
inline constexpr int kDefaultGap = 2;    // seconds between two songs of a side
inline constexpr int kLongestTape = 240;  // minutes a custom length may take

// The seconds of one side of a tape of minutes (each side is half).
inline int side_seconds(int minutes) { return minutes * 30; }

// The tape's name: "C60", or "90 min" for a length that is not a standard cassette's.
std::string tape_name(int minutes);

struct Side {
  int first = 0;  // the songs first .. first+count-1 (indexes of the song list)
  int count = 0;
  int used = 0;   // seconds: the songs and the gaps between them
  int left = 0;   // seconds of the side not used; negative when the side overflows
  bool overflow() const { return left < 0; }
};

struct Plan {
  Side a, b;
  int left_over_first = 0;  // the songs that fit on neither side: from here to the end
  int left_over_count = 0;
  int break_at = 0;         // the index of the first song of side B (== a.count)
};

// The seconds a run of songs takes on a side: their lengths and a gap between each two.
int run_seconds(const std::vector<int>& seconds, int first, int count, int gap);

// Splits the songs, in their order, onto side A and side B of a side of side_secs each.
// Without a break: side A takes as many songs as fit (that leaves the least time unused
// on it without overflowing it); a first song longer than a side stands alone on side A.
// With a break (the index of side B's first song, 0..n): side A takes the songs before it
// whether they fit or not. Side B then takes the songs in order while they fit; a first
// song longer than a side stands alone on it; the songs after are left over.
Plan plan_sides(const std::vector<int>& seconds, int side_secs, int gap,
                std::optional<int> break_at = std::nullopt);

// The songs (indexes of candidates) whose lengths, each with a gap before it unless the
// side is empty, come closest to the seconds left on a side without passing them: an
// exact subset sum. Of equally close choices the one of the earliest candidates wins.
// side_empty: the first song added to an empty side needs no gap.
std::vector<int> fill_side(const std::vector<int>& candidates, int seconds_left, int gap,
                           bool side_empty);

// "m:ss", or "-m:ss" for a negative time.
std::string minutes_text(int seconds);

}  // namespace kv::tapes
