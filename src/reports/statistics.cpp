// The statistics of the collection: figures, their lines, the screen and the report.
#include <algorithm>
#include <functional>
#include <map>

#include "base/columns.hpp"
#include "data/groups.hpp"
#include "engine/page.hpp"
#include "reports/collection.hpp"
#include "reports/line_output.hpp"
#include "ui/screen.hpp"
#include "ui/stop.hpp"

namespace kv::reports {

using namespace data;

namespace {

// Fields of KVTITLE in its layout's order.
constexpr int kArtist = 2, kCategory = 3, kMedia = 4, kLength = 7, kCopyright = 8;
// Field numbers belong to one file's layout: 4 is the medium in KVTITLE but the length here.
constexpr int kSongLength = 4;  // of KVCUT
// A table line takes 2 + 30 + 1 + 9 + 1 + 14 + 2 = 59 columns before its bar. The heading, the
// rule, the rows and the bar width in statistics_screen all rely on this sum.
constexpr int kNameWidth = 30, kCountWidth = 9, kTimeWidth = 14;
constexpr int kReportBar = 18;  // a report line of 77 columns

// Pads on the left by screen columns; text already as wide as the field is returned whole, so it
// pushes the line out instead of losing digits.
std::string right(const std::string& s, int width) {
  const auto cols = static_cast<int>(base::line_columns(s));
  return cols >= width ? s : std::string(static_cast<std::size_t>(width - cols), ' ') + s;
}

// Takes off trailing blanks only, such as the two left in front of an empty bar.
std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string failure(const Status& s, const char* what) {
  return s.text() + " " + what;
}

// The groups of a key with their seconds from the tally, each named by the field `name`
// reads from its earliest title (none when blank).
bool key_table(Catalogue& cat, KeyId key, const Tally& times,
               const std::function<std::string(const TitleRecord&)>& name, const char* none,
               std::vector<StatRow>& rows, std::string& error) {
  // The key's groups give the counts and the first title of each, the tally gives the seconds; the
  // two are joined on the key text. On failure rows may already hold some groups, so the caller
  // must drop them.
  std::vector<Group> groups;
  if (Status s = cat.titles.table().key_groups(key, 1, groups); !s.ok()) {
    error = failure(s, "Reading KVTITLE");
    return false;
  }
  std::map<std::string, int64_t> seconds;
  // A key absent from the tally counts as 0 seconds, since the map creates the entry when it is
  // looked up below.
  for (const Group& g : times.groups) seconds[g.key] = g.sum;
  for (const Group& g : groups) {
    TitleRecord t;
    if (Status s = cat.titles.get(g.first, t); !s.ok()) {
      error = failure(s, "Reading KVTITLE");
      return false;
    }
    const std::string n = name(t);
    rows.push_back({n.empty() ? none : n, g.count, seconds[g.key]});
  }
  return true;
}

}  // namespace

// Hours, minutes and seconds, with commas in the hours: 3,725 seconds give 1:02:05 and 4,500,000
// give 1,250:00:00. The seconds must not be negative, as the two-digit parts are built up from the
// character '0'.
std::string long_time(int64_t seconds) {
  const int64_t h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
  std::string hours = std::to_string(h);
  // Goes from right to left, so a comma put in does not shift the places still to come; stopping
  // at 0 avoids a leading comma.
  for (int at = static_cast<int>(hours.size()) - 3; at > 0; at -= 3) {
    hours.insert(static_cast<std::size_t>(at), ",");
  }
  const auto two = [](int64_t n) { return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10); };
  return hours + ":" + two(m) + ":" + two(s);
}

// Draws in eighths of a cell, rounded to the nearest: 5 of 16 in 18 cells is (720 + 8) / 16 = 45
// eighths, five full blocks and a five-eighths one. A positive value gets at least one eighth, so
// it never looks like zero.
std::string bar(int64_t value, int64_t max, int cells) {
  if (value <= 0 || max <= 0 || cells <= 0) return {};
  const int64_t eighths = std::max<int64_t>(1, (value * cells * 8 + max / 2) / max);
  static const char* const kParts[] = {"",  "\u258F", "\u258E", "\u258D",
                                       "\u258C", "\u258B", "\u258A", "\u2589"};
  std::string out;
  for (int64_t i = 0; i < eighths / 8; ++i) out += "\u2588";
  return out + kParts[eighths % 8];
}

// Gathers the figures for both the screen and the report. A failed read at any step gives up the
// whole result and sets error, so no partly filled statistics are returned.
std::optional<Statistics> statistics(Catalogue& cat, std::string& error) {
  Statistics st;
  st.titles = cat.titles.records();
  // The count alone does not tell a failed read from an empty file, so the status is checked after
  // it.
  if (Status s = cat.titles.status(); !s.ok()) {
    error = failure(s, "Reading KVTITLE");
    return std::nullopt;
  }
  st.songs = cat.songs.records();
  if (Status s = cat.songs.status(); !s.ok()) {
    error = failure(s, "Reading KVCUT");
    return std::nullopt;
  }
  // The order matters: by[0] to by[3] are picked out by position below. One pass over the titles
  // fills all four and the total seconds.
  std::vector<Tally> by = {{.field = kCategory}, {.field = kMedia}, {.field = kArtist},
                           {.field = kCopyright, .bucket = 1}};
  if (Status s = cat.titles.table().tally(by, kLength, Measure::TimeSeconds, st.seconds); !s.ok()) {
    error = failure(s, "Reading KVTITLE");
    return std::nullopt;
  }
  // No key holds the songs' lengths: one pass over them, each converted from minutes and
  // seconds (3:75 is 4:15) before they are added up.
  std::vector<Tally> none;
  // The list of tallies is empty because only the overall sum is wanted.
  if (Status s = cat.songs.table().tally(none, kSongLength, Measure::LengthSeconds, st.song_seconds);
      !s.ok()) {
    error = failure(s, "Reading KVCUT");
    return std::nullopt;
  }
  StatTable category{"Titles by Category", "Category", {}};
  StatTable medium{"Titles by Medium", "Medium", {}};
  StatTable decade{"Titles by Decade of the Copyright Year", "Decade", {}};
  StatTable artists{"The " + std::to_string(kTopArtists) + " Artists with Most Titles", "Artist", {}};
  const auto category_of = [](const TitleRecord& t) { return t.CATEGORY.str(); };
  const auto medium_of = [](const TitleRecord& t) { return t.MEDIA.str(); };
  const auto artist_of = [](const TitleRecord& t) { return t.ARTIST.str(); };
  // Stops at the first table that fails, so error describes that failure.
  if (!key_table(cat, TitleRecord::CAT_KEY, by[0], category_of, "(no category)", category.rows, error) ||
      !key_table(cat, TitleRecord::MEDIA_KEY, by[1], medium_of, "(no medium)", medium.rows, error) ||
      !key_table(cat, TitleRecord::ARTIST_KEY, by[2], artist_of, "(no artist)", artists.rows, error)) {
    return std::nullopt;
  }
  // Most titles first; equal counts in key order.
  std::stable_sort(artists.rows.begin(), artists.rows.end(),
                   [](const StatRow& a, const StatRow& b) { return a.titles > b.titles; });
  // Cut only after the sort, so that the artists dropped are those with the fewest titles.
  if (artists.rows.size() > kTopArtists) artists.rows.resize(kTopArtists);
  // Years into decades; a title without a year (0) first.
  std::map<int64_t, StatRow> decades;
  for (const Group& g : by[3].groups) {
    const bool none = g.bucket == 0;
    // Rounds down to the decade, also below zero, where plain division would round towards zero:
    // 1987 gives 198, -5 gives -1. INT64_MIN puts the titles without a year first in the ordered
    // map.
    const int64_t d = none ? INT64_MIN : (g.bucket >= 0 ? g.bucket / 10 : -((9 - g.bucket) / 10));
    StatRow& r = decades[d];
    // An empty name marks a decade just created; 198 becomes "1980-1989". Later years of the same
    // decade only add to its counts and seconds.
    if (r.name.empty()) {
      r.name = none ? "(no year)" : std::to_string(d * 10) + "-" + std::to_string(d * 10 + 9);
    }
    r.titles += g.count;
    r.seconds += g.sum;
  }
  for (auto& [d, r] : decades) decade.rows.push_back(r);
  // The order in which the tables and the charts appear.
  st.tables = {std::move(category), std::move(medium), std::move(decade), std::move(artists)};
  return st;
}

// Lays out the totals and then each table; the caller sets bar_cells to suit the width of its
// output.
std::vector<std::string> statistics_lines(const Statistics& s, int bar_cells) {
  std::vector<std::string> out;
  auto total = [&out](const std::string& label, const std::string& value) {
    out.push_back("  " + base::fit_columns(label, 22) + right(value, kTimeWidth));
  };
  total("Titles:", engine::grouped(s.titles, kTimeWidth));
  total("Songs:", engine::grouped(s.songs, kTimeWidth));
  total("Playing time:", long_time(s.seconds));
  total("Songs' playing time:", long_time(s.song_seconds));
  for (const StatTable& t : s.tables) {
    // An empty line sets each table apart from what comes before it.
    out.emplace_back();
    out.push_back("  " + t.heading);
    out.push_back(trimmed("  " + base::fit_columns(t.column, kNameWidth) + " " +
                          right("Titles", kCountWidth) + " " + right("Playing time", kTimeWidth)));
    out.push_back("  " + std::string(kNameWidth, '-') + " " + std::string(kCountWidth, '-') + " " +
                  std::string(kTimeWidth, '-') + "  " + std::string(static_cast<std::size_t>(bar_cells), '-'));
    // The longest bar is found for each table by itself, so bars compare within a table but not
    // between tables.
    int64_t max = 0;
    for (const StatRow& r : t.rows) max = std::max(max, r.titles);
    for (const StatRow& r : t.rows) {
      out.push_back(trimmed("  " + base::fit_columns(r.name, kNameWidth) + " " +
                            engine::grouped(r.titles, kCountWidth) + " " +
                            right(long_time(r.seconds), kTimeWidth) + "  " +
                            bar(r.titles, max, bar_cells)));
    }
  }
  return out;
}

std::vector<base::Chart> statistics_charts(const Statistics& s) {
  std::vector<base::Chart> out;
  for (const StatTable& t : s.tables) {
    base::Chart c{t.heading, {}};
    for (const StatRow& r : t.rows) {
      std::string count = engine::grouped(r.titles, 20);
      // The count comes padded to 20 columns; the blanks are removed because the label has no
      // columns to line up with.
      count.erase(0, count.find_first_not_of(' '));
      c.bars.push_back({r.name, r.titles, count + "  " + long_time(r.seconds)});
    }
    out.push_back(std::move(c));
  }
  return out;
}

void statistics_screen(Catalogue& cat) {
  std::string error;
  const std::optional<Statistics> s = statistics(cat, error);
  if (!s) {
    ui::stop("Error: " + error);
    return;
  }
  // The bar takes what the window leaves after the name, count and time columns.
  const int bar_cells = ui::kCols - (2 + kNameWidth + 1 + kCountWidth + 1 + kTimeWidth + 2);
  view_lines("Collection Statistics", "HLP_STAT", statistics_lines(*s, bar_cells));
}

void statistics_report(Catalogue& cat) {
  print_lines(cat, "Collection Statistics",
              [&cat](std::string& error) -> std::optional<Printed> {
                const std::optional<Statistics> s = statistics(cat, error);
                if (!s) return std::nullopt;
                // Lines and charts come from the same figures, read once, so they cannot disagree.
                return Printed{statistics_lines(*s, kReportBar), statistics_charts(*s)};
              });
}

}  // namespace kv::reports
