// The collection at a glance: its statistics and its duplicates, each as a screen and as
// a report to the device the user chooses (printer, screen, file or PDF).
//
// Statistics: the titles, the songs and the total playing time (of the titles' lengths,
// and of the songs' lengths); counts and playing time
// by category, by medium, by decade of the copyright year and for the 20 artists with
// most titles, each row with a bar of block characters scaled to the largest count.
// Groups are formed as the keys compare values (letter case and accents folded); a
// group is named as its earliest stored title spells it. Counts come from the keys'
// indexes; the playing times from one pass over the titles' lengths, each converted to
// whole seconds before they are added up.
//
// Duplicates: titles that share the folded title and artist, whatever their medium,
// grouped; songs whose folded song title and author are on more than one title, with
// the titles they are on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/chart.hpp"
#include "data/catalogue.hpp"

namespace kv::reports {

struct StatRow {
  std::string name;  // as the group's earliest title spells it, or "(no category)" and the like
  int64_t titles = 0;
  int64_t seconds = 0;
};

struct StatTable {
  std::string heading;  // "Titles by Category"
  std::string column;   // "Category"
  std::vector<StatRow> rows;
};

struct Statistics {
  int64_t titles = 0;
  int64_t songs = 0;
  int64_t seconds = 0;       // of every title's length
  int64_t song_seconds = 0;  // of every song's length
  std::vector<StatTable> tables;  // category, medium, decade, top artists
};

inline constexpr int kTopArtists = 20;

// The figures; none when a file could not be read (error says why).
std::optional<Statistics> statistics(data::Catalogue& cat, std::string& error);

// Seconds as hours:minutes:seconds, the hours as many digits as they need with thousands
// separated by commas: "0:00:00", "1,234:05:09".
std::string long_time(int64_t seconds);
// A bar of value against max in cells columns of block characters, in eighths of a cell:
// max fills every cell; a value above 0 shows at least an eighth.
std::string bar(int64_t value, int64_t max, int cells);
// The lines of the figures as the screen and the report lay them out, the bars in
// bar_cells columns: the totals, then each table with its heading, column headings,
// rule and rows.
std::vector<std::string> statistics_lines(const Statistics& s, int bar_cells);

// The tables as bar charts of their counts, each bar noted with its count and playing
// time: what the PDF of the report draws after its pages.
std::vector<base::Chart> statistics_charts(const Statistics& s);

// The statistics screen: the lines in a full screen, scrolled with the arrow and page keys.
void statistics_screen(data::Catalogue& cat);
// The same as a report.
void statistics_report(data::Catalogue& cat);

struct Holder {
  data::TitleRecord title;
  int32_t recno = 0;
};

// Titles of one folded title and artist, in record order.
struct TitleDuplicates {
  std::vector<Holder> titles;
};

// A song (its folded song title and author) on more than one title: the song as its
// earliest record spells it, and the titles it is on, by title number.
struct SongDuplicates {
  data::CutRecord song;
  std::vector<Holder> titles;
};

struct Duplicates {
  std::vector<TitleDuplicates> titles;  // by folded title, then folded artist
  std::vector<SongDuplicates> songs;    // by folded song title, then folded author
};

// The duplicates; none when a file could not be read (error says why).
std::optional<Duplicates> duplicates(data::Catalogue& cat, std::string& error);
// The lines of the duplicates as the report lays them out.
std::vector<std::string> duplicates_lines(const Duplicates& d);

void duplicates_report(data::Catalogue& cat);

}  // namespace kv::reports
