// The CSV formats: a Discogs collection export, and a spreadsheet's list of titles and
// songs (which is also what korven-export writes as CSV).
#include <algorithm>
#include <array>
#include <map>
#include <unordered_set>
#include <vector>

#include "base/csv.hpp"
#include "exchange/formats.hpp"
#include "exchange/times.hpp"

namespace kv::exchange {

namespace {

constexpr std::size_t kProgressEvery = 4096;  // records between progress reports

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return r;
}

// A header name as it is matched: letters, digits and '#' in small letters.
std::string header_key(std::string_view name) {
  std::string k;
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '#') k += c;
  }
  return k;
}

void stop_on_error(const base::CsvReader& r) {
  if (const auto& e = r.error()) {
    throw FileError(Place::at_line(e->line, e->column), e->message + " (unbalanced quotes?)");
  }
}

// ---------------------------------------------------------------- Discogs

bool is_discogs_header(const std::vector<std::string>& h) {
  int found = 0;
  for (const char* want : {"Catalog#", "Artist", "Title", "Format", "release_id"}) {
    for (const auto& name : h) {
      if (trimmed(name) == want) {
        ++found;
        break;
      }
    }
  }
  return found == 5;
}

// "Kling Klang (2)" is Discogs' second Kling Klang: the number is not part of the name.
// Applies to each name of a list joined with ", ".
std::string without_number_suffix(std::string_view s) {
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] == ' ' && i + 1 < s.size() && s[i + 1] == '(') {
      std::size_t j = i + 2;
      while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
      if (j > i + 2 && j < s.size() && s[j] == ')' &&
          (j + 1 == s.size() || s[j + 1] == ',' || s[j + 1] == ' ')) {
        i = j + 1;
        continue;
      }
    }
    out += s[i++];
  }
  return out;
}

std::vector<std::string> split_list(std::string_view s) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = s.find(',', start);
    parts.emplace_back(trimmed(s.substr(start, comma == std::string_view::npos ? s.npos : comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return parts;
}

// The medium a Discogs format names ("2xCD" is CD; "Cass" the cassette).
std::string discogs_media(std::string first) {
  std::size_t i = 0;
  while (i < first.size() && first[i] >= '0' && first[i] <= '9') ++i;
  if (i > 0 && i < first.size() && first[i] == 'x') first.erase(0, i + 1);
  static const std::map<std::string, std::string> kMedia = {
      {"cass", "CASSETTE"},   {"cd", "CD"},         {"cdr", "CD"},         {"hdcd", "CD"},
      {"cdv", "CD"},          {"sacd", "SACD"},     {"lp", "Vinyl"},       {"vinyl", "Vinyl"},
      {"7\"", "Vinyl"},       {"10\"", "Vinyl"},    {"12\"", "Vinyl"},     {"flexi-disc", "Vinyl"},
      {"lathe cut", "Vinyl"}, {"acetate", "Vinyl"}, {"shellac", "Shellac"}, {"dvd", "DVD"},
      {"dvdr", "DVD"},        {"blu-ray", "Blu-ray"}, {"reel", "REEL"},    {"minidisc", "MiniDisc"},
      {"dat", "DAT"},         {"8-trk", "8-TRACK"}, {"4-trk", "4-TRACK"},  {"file", "File"},
      {"vhs", "VHS"},         {"microcass", "MICROCASS"}, {"dcc", "DCC"},
  };
  if (auto it = kMedia.find(lower(first)); it != kMedia.end()) return it->second;
  return first;
}

// The noise reduction a Discogs format's descriptions name; "None" without one.
std::string discogs_noise(const std::vector<std::string>& parts) {
  for (const auto& p : parts) {
    const std::string d = lower(p);
    if (d == "dolby c" || d == "dol c") return "C";
    if (d == "dolby hx pro" || d == "hx pro" || d == "dolby hx") return "HxPro";
    if (d == "dbx") return "Dbx";
    if (d == "dolby b" || d == "dolby" || d == "dol" || d == "dol b") return "B";
  }
  return "None";
}

// The columns of a Discogs collection export.
constexpr std::array<std::string_view, 13> kDiscogsColumns = {
    "Catalog#",
    "Artist",
    "Title",
    "Label",
    "Format",
    "Rating",
    "Released",
    "release_id",
    "CollectionFolder",
    "Date Added",
    "Collection Media Condition",
    "Collection Sleeve Condition",
    "Collection Notes",
};

void read_discogs(base::CsvReader& r, const std::vector<std::string>& header, std::size_t total,
                  Sink& sink, Report& report) {
  std::map<std::string, std::size_t> at;
  for (std::size_t i = 0; i < header.size(); ++i) {
    const std::string_view name = trimmed(header[i]);
    at.emplace(std::string(name), i);
    // A column Discogs does not write (a collection's own field, say) has no home.
    if (!name.empty() &&
        std::find(kDiscogsColumns.begin(), kDiscogsColumns.end(), name) == kDiscogsColumns.end()) {
      report.note_column(Place::at_line(1, i + 1),
                         "column \"" + std::string(name) + "\" is not imported");
    }
  }
  std::vector<std::string> f;
  auto get = [&](const char* name) -> std::string_view {
    auto it = at.find(name);
    if (it == at.end() || it->second >= f.size()) return {};
    return f[it->second];
  };
  auto column = [&](const char* name) {
    auto it = at.find(name);
    return it == at.end() ? std::size_t{0} : it->second + 1;
  };
  for (std::size_t n = 0; r.next(f); ++n) {
    if (n % kProgressEvery == 0) sink.progress(r.offset(), total);
    // Discogs writes every column on every row: a short row is damaged or cut off.
    if (f.size() < header.size()) {
      report.note(Place::at_line(r.line()),
                  "the row has " + std::to_string(f.size()) + " of the header's " +
                      std::to_string(header.size()) + " columns (the others are taken as empty)");
    }
    for (std::size_t i = header.size(); i < f.size(); ++i) {
      if (!trimmed(f[i]).empty()) {
        throw FileError(Place::at_line(r.line(), i + 1),
                        "more fields than the header names (" + std::to_string(f.size()) +
                            " where it has " + std::to_string(header.size()) + ")");
      }
    }
    InTitle t;
    t.place = Place::at_line(r.line());
    t.title = std::string(get("Title"));
    t.artist = without_number_suffix(get("Artist"));
    t.category = std::string(get("CollectionFolder"));
    const auto format = split_list(get("Format"));
    t.media = format.empty() || format.front().empty() ? "" : discogs_media(format.front());
    t.noise_red = discogs_noise(format);
    t.copyright = read_year(get("Released"), "Released",
                            Place::at_line(r.line(), column("Released")), report);
    std::string label = without_number_suffix(get("Label"));
    std::string catalog(trimmed(get("Catalog#")));
    if (lower(catalog) == "none") catalog.clear();
    std::string comment = label;
    if (!catalog.empty()) comment += (comment.empty() ? "" : " ") + catalog;
    const std::string notes(trimmed(get("Collection Notes")));
    if (!notes.empty()) comment += (comment.empty() ? "" : "; ") + notes;
    t.comment = comment;
    sink.title(t);
  }
  stop_on_error(r);
}

// ---------------------------------------------------------------- spreadsheet

enum Col {
  kTitleNo, kTitle, kArtist, kCategory, kMedia, kSource, kNoise, kTotal, kYear, kRef,
  kComment, kCutNo, kSong, kAuthor, kLength, kCounter, kCols
};

// Header names (as header_key() leaves them) and the column each stands for. "track" is
// the song number, or the song title when another column is the number.
const std::map<std::string, Col>& synonyms() {
  static const std::map<std::string, Col> kNames = {
      {"titleno", kTitleNo},      {"titlenumber", kTitleNo},  {"albumid", kTitleNo},
      {"titleid", kTitleNo},      {"albumno", kTitleNo},      {"title", kTitle},
      {"album", kTitle},          {"albumtitle", kTitle},     {"albumname", kTitle},
      {"artist", kArtist},        {"albumartist", kArtist},   {"band", kArtist},
      {"category", kCategory},    {"genre", kCategory},       {"media", kMedia},
      {"medium", kMedia},         {"format", kMedia},         {"tapesource", kSource},
      {"sourcemedia", kSource},   {"sourcemedium", kSource},  {"source", kSource},
      {"noisered", kNoise},       {"noisereduction", kNoise}, {"totallength", kTotal},
      {"totaltime", kTotal},      {"albumlength", kTotal},    {"playingtime", kTotal},
      {"year", kYear},            {"copyright", kYear},       {"copyrightyear", kYear},
      {"released", kYear},        {"releaseyear", kYear},     {"refno", kRef},
      {"ref", kRef},              {"reference", kRef},        {"referencenumber", kRef},
      {"comment", kComment},      {"comments", kComment},     {"notes", kComment},
      {"cutno", kCutNo},          {"no", kCutNo},             {"trackno", kCutNo},
      {"tracknumber", kCutNo},    {"track#", kCutNo},         {"#", kCutNo},
      {"number", kCutNo},         {"songno", kCutNo},         {"songnumber", kCutNo},
      {"songtitle", kSong},       {"song", kSong},            {"tracktitle", kSong},
      {"trackname", kSong},       {"songname", kSong},        {"author", kAuthor},
      {"composer", kAuthor},      {"writer", kAuthor},        {"songwriter", kAuthor},
      {"length", kLength},        {"duration", kLength},      {"time", kLength},
      {"songlength", kLength},    {"tracklength", kLength},   {"milliseconds", kLength},
      {"ms", kLength},            {"durationms", kLength},    {"lengthms", kLength},
      {"counter", kCounter},      {"tapecounter", kCounter},
  };
  return kNames;
}

struct Columns {
  std::array<std::optional<std::size_t>, kCols> at{};
  bool has_songs() const {
    for (Col c : {kCutNo, kSong, kAuthor, kLength, kCounter}) {
      if (at[c]) return true;
    }
    return false;
  }
};

// What the header says about its columns: a notice for each (at its column, 0 up).
struct ColumnNote {
  std::size_t column;
  std::string text;
};

// How the column named "title" is read when an album column names the title.
enum class TitleWord { Title, Song, Skipped };

// The columns the header names. With TitleWord::Song the "title" column is the song title,
// with Skipped it is left out; otherwise the first of the title's names is the title.
Columns assign_columns(const std::vector<std::string>& header,
                       std::optional<std::size_t> title_word, TitleWord as,
                       std::vector<ColumnNote>* notes) {
  Columns cols;
  std::optional<std::size_t> track;
  auto not_imported = [&](std::size_t i, std::string_view name) {
    if (notes) notes->push_back({i, "column \"" + std::string(name) + "\" is not imported"});
  };
  for (std::size_t i = 0; i < header.size(); ++i) {
    const std::string k = header_key(header[i]);
    if (title_word == i && as != TitleWord::Title) {
      if (as == TitleWord::Song) cols.at[kSong] = i;
      continue;
    }
    if (k == "track") {
      if (!track) {
        track = i;
        continue;
      }
    } else if (auto it = synonyms().find(k); it != synonyms().end() && !cols.at[it->second]) {
      cols.at[it->second] = i;
      continue;
    }
    if (!trimmed(header[i]).empty()) not_imported(i, trimmed(header[i]));
  }
  if (track) {
    if (!cols.at[kCutNo]) {
      cols.at[kCutNo] = track;
    } else if (!cols.at[kSong]) {
      cols.at[kSong] = track;
    } else {
      not_imported(*track, "track");
    }
  }
  return cols;
}

// Whether two rows name the same title, by the columns that group the rows of a title
// (its number, or its title, artist, category and medium): then the rows are tracks.
bool rows_share_a_title(std::string_view text, char sep, const Columns& cols) {
  base::CsvReader r(text, sep);
  std::vector<std::string> f;
  if (!r.next(f)) return false;  // the header
  std::unordered_set<std::string> seen;
  std::string key;
  while (r.next(f)) {
    key.clear();
    bool blank = true;
    for (Col c : {kTitleNo, kTitle, kArtist, kCategory, kMedia}) {
      if (!cols.at[c] || (c != kTitleNo && cols.at[kTitleNo])) continue;
      const std::string_view v = *cols.at[c] < f.size() ? trimmed(f[*cols.at[c]]) : "";
      blank = blank && v.empty();
      key.append(v).push_back('\x1F');
    }
    if (!blank && !seen.insert(key).second) return true;
  }
  return false;  // a malformed file is reported by the reading itself
}

// The columns of a spreadsheet's header. A "title" beside an album column ("album",
// "album title", "album name") is the song title when the rows are tracks: when another
// column is a song's (its number, "track", author, length, counter, or a track id), or
// when rows share a title; otherwise the first of them is the title and the other is
// not imported. A song title column of its own keeps "title" from being the song's.
Columns map_header(const std::vector<std::string>& header, std::string_view text, char sep,
                   std::vector<ColumnNote>& notes) {
  std::optional<std::size_t> title_word, album_word;
  bool song_column = false, song_title_column = false;
  for (std::size_t i = 0; i < header.size(); ++i) {
    const std::string k = header_key(header[i]);
    if (k == "title" && !title_word) title_word = i;
    if ((k == "album" || k == "albumtitle" || k == "albumname") && !album_word) album_word = i;
    if (k == "track" || k == "trackid" || k == "songid") song_column = true;
    if (auto it = synonyms().find(k); it != synonyms().end()) {
      song_column = song_column || it->second == kCutNo || it->second == kAuthor ||
                    it->second == kLength || it->second == kCounter;
      song_title_column = song_title_column || it->second == kSong;
    }
  }
  if (!title_word || !album_word || song_title_column) {
    return assign_columns(header, title_word, TitleWord::Title, &notes);
  }
  const bool tracks =
      song_column ||
      rows_share_a_title(text, sep,
                         assign_columns(header, title_word, TitleWord::Skipped, nullptr));
  if (!tracks) return assign_columns(header, title_word, TitleWord::Title, &notes);
  notes.push_back({*title_word, "column \"" + std::string(trimmed(header[*title_word])) +
                                    "\" is read as the song title and \"" +
                                    std::string(trimmed(header[*album_word])) +
                                    "\" as the title: the rows are tracks"});
  return assign_columns(header, title_word, TitleWord::Song, &notes);
}

void read_sheet(base::CsvReader& r, const Columns& cols, const std::vector<std::string>& header,
                std::size_t total, Sink& sink, Report& report) {
  const std::size_t header_size = header.size();
  // Columns without a name that the header gives no home: said when data turns up there.
  std::vector<std::size_t> unnamed;
  for (std::size_t i = 0; i < header_size; ++i) {
    if (!trimmed(header[i]).empty()) continue;
    bool used = false;
    for (const auto& at : cols.at) used = used || at == i;
    if (!used) unnamed.push_back(i);
  }
  std::vector<std::string> f;
  auto cell = [&](Col c) -> std::string_view {
    if (!cols.at[c] || *cols.at[c] >= f.size()) return {};
    return f[*cols.at[c]];
  };
  auto place = [&](Col c) { return Place::at_line(r.line(), cols.at[c] ? *cols.at[c] + 1 : 0); };
  const bool songs = cols.has_songs();
  std::optional<InTitle> open;
  std::vector<std::string> group, key;
  auto flush = [&] {
    if (open) sink.title(*open);
    open.reset();
  };
  for (std::size_t n = 0; r.next(f); ++n) {
    if (n % kProgressEvery == 0) sink.progress(r.offset(), total);
    bool blank = true;
    for (const auto& v : f) blank = blank && trimmed(v).empty();
    if (blank) continue;
    for (std::size_t i = header_size; i < f.size(); ++i) {
      if (!trimmed(f[i]).empty()) {
        throw FileError(Place::at_line(r.line(), i + 1),
                        "more fields than the header names (" + std::to_string(f.size()) +
                            " where it has " + std::to_string(header_size) + ")");
      }
    }
    for (auto it = unnamed.begin(); it != unnamed.end();) {
      if (*it < f.size() && !trimmed(f[*it]).empty()) {
        report.note_column(
            Place::at_line(r.line(), *it + 1),
            "column " + std::to_string(*it + 1) + " has no name in the header and is not imported");
        it = unnamed.erase(it);
      } else {
        ++it;
      }
    }
    // Rows of one title follow one another: the same title number, or the same title,
    // artist, category and medium.
    key.clear();
    if (cols.at[kTitleNo]) {
      key.emplace_back(trimmed(cell(kTitleNo)));
    } else {
      for (Col c : {kTitle, kArtist, kCategory, kMedia}) key.emplace_back(cell(c));
    }
    if (!open || !songs || key != group) {
      flush();
      group = key;
      InTitle& t = open.emplace();
      t.place = Place::at_line(r.line());
      if (cols.at[kTitleNo] && !trimmed(cell(kTitleNo)).empty()) {
        t.title_no = static_cast<int32_t>(
            read_number(cell(kTitleNo), 1, 2147483647, 0, "title number", place(kTitleNo)));
      }
      t.title = std::string(cell(kTitle));
      t.artist = std::string(cell(kArtist));
      t.category = std::string(cell(kCategory));
      t.media = std::string(cell(kMedia));
      if (cols.at[kSource]) t.tape_source = std::string(cell(kSource));
      t.noise_red = cols.at[kNoise] ? std::string(cell(kNoise)) : "None";
      // An empty cell is a total nobody typed: the songs' sum, as without the column.
      if (!trimmed(cell(kTotal)).empty()) {
        t.total_length = read_time_value(cell(kTotal), "total length", place(kTotal), report);
      }
      t.copyright = read_year(cell(kYear), "year", place(kYear), report);
      t.ref_no = std::string(cell(kRef));
      t.comment = std::string(cell(kComment));
    }
    bool song = false;
    for (Col c : {kCutNo, kSong, kAuthor, kLength, kCounter}) song = song || !trimmed(cell(c)).empty();
    if (!song) continue;
    InTitle& t = *open;
    InSong& s = t.songs.emplace_back();
    s.place = Place::at_line(r.line());
    if (!trimmed(cell(kCutNo)).empty()) {
      s.cut_no = static_cast<int>(read_number(cell(kCutNo), 1, 99, 0, "song number", place(kCutNo)));
    }
    s.song_title = std::string(cell(kSong));
    s.author = std::string(cell(kAuthor));
    s.length = read_song_length(cell(kLength), "length", place(kLength), report);
    s.counter = static_cast<int32_t>(read_number(cell(kCounter), 0, 99999, 0, "counter", place(kCounter)));
  }
  stop_on_error(r);
  flush();
}

}  // namespace

void read_csv(std::string_view bytes, Format format, Sink& sink, Report& report, ReadInfo& info) {
  Text text = decode(bytes, false);
  info.encoding = text.encoding;
  const std::string_view v = text.view;
  const std::size_t eol = v.find_first_of("\r\n");
  const char sep = base::guess_separator(v.substr(0, eol));
  info.detail = sep == ';' ? "semicolons" : sep == '\t' ? "tabs" : "commas";
  base::CsvReader r(v, sep);
  std::vector<std::string> header;
  if (!r.next(header)) {
    stop_on_error(r);
    throw FileError(Place::at_line(1), "the file is empty");
  }
  const bool discogs = is_discogs_header(header);
  if (format == Format::Discogs && !discogs) {
    throw FileError(Place::at_line(1),
                    "the header is not a Discogs collection export's (Catalog#, Artist, Title, "
                    "Label, Format, ..., release_id, ...)");
  }
  if (discogs && format != Format::Csv) {
    info.format = Format::Discogs;
    read_discogs(r, header, v.size(), sink, report);
    return;
  }
  info.format = Format::Csv;
  std::vector<ColumnNote> notes;
  const Columns cols = map_header(header, v, sep, notes);
  if (!cols.at[kTitle]) {
    throw FileError(Place::at_line(1),
                    "the header fits no format: a spreadsheet needs a column for the title "
                    "(\"title\" or \"album\"), a Discogs export begins \"Catalog#,Artist,Title\"");
  }
  std::sort(notes.begin(), notes.end(),
            [](const ColumnNote& a, const ColumnNote& b) { return a.column < b.column; });
  for (const ColumnNote& n : notes) report.note_column(Place::at_line(1, n.column + 1), n.text);
  read_sheet(r, cols, header, v.size(), sink, report);
}

}  // namespace kv::exchange
