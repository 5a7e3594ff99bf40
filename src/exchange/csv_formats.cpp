// The CSV formats: a Discogs collection export, and a spreadsheet's list of titles and
// songs (which is also what korven-export writes as CSV).
#include <algorithm>
#include <array>
#include <map>
#include <unordered_set>
#include <vector>

#include "base/csv.hpp"
#include "base/shown.hpp"
#include "exchange/detail_values.hpp"
#include "exchange/formats.hpp"
#include "exchange/input.hpp"
#include "exchange/times.hpp"

namespace kv::exchange {

namespace {

constexpr std::size_t kProgressEvery = 4096;  // records between progress reports

// Returns a view into the caller's text, which must outlive it. Spaces and tabs are cut, other
// white space stays.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Changes ASCII capitals alone; the bytes of other letters pass through as they are.
std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return r;
}

// A header name as it is matched: letters, digits and '#' in small letters.
std::string header_key(std::string_view name) {
  // Spaces and punctuation drop out, so "Track No." becomes "trackno" and "Duration (ms)" becomes
  // "durationms". A name with nothing left gives "", which no synonym matches.
  std::string k;
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '#') k += c;
  }
  return k;
}

// To be called once next() has returned false, since that happens at a reading error as well as at
// the end of the text.
void stop_on_error(const base::CsvReader& r) {
  if (const auto& e = r.error()) {
    throw FileError(Place::at_line(e->line, e->column), e->message + " (unbalanced quotes?)");
  }
}

// ---------------------------------------------------------------- Discogs

bool is_discogs_header(const std::vector<std::string>& h) {
  // Counts each wanted name once however often the header repeats it, so 5 means that all are
  // there. Their order is free, but capitals must match.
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
      // Needs at least one digit, the closing bracket, and then the end, a comma or a space. "Neu
      // (2), Can (Live)" becomes "Neu, Can (Live)": the space before the number goes with it, and
      // a bracket without a number stays.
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

// Gives at least one part: an empty text yields one empty string, and "CD, Album" yields "CD" and
// "Album".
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
  first = first.substr(0, first.find(" + "));  // "LP + 7\"": the first of the formats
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
  // The first part that names a system decides. Each part is compared whole, so "Cass, Album, Dol
  // B" gives "B", and a part such as "Dolby System" is passed over.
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

// The number of discs a Discogs format counts: "2xLP" is 2, "2xLP + CD" 3 (a part without
// a count is one); 0 when no part names a count or "+" joins no parts.
int discogs_discs(std::string_view format) {
  int discs = 0;
  bool counted = false;
  std::size_t parts = 0;
  for (std::size_t start = 0;;) {
    const std::size_t plus = format.find(" + ", start);
    const std::string_view part = trimmed(format.substr(start, plus == std::string_view::npos ? plus : plus - start));
    if (!part.empty()) {
      ++parts;
      std::size_t i = 0;
      int n = 0;
      while (i < part.size() && part[i] >= '0' && part[i] <= '9' && n < 1000) n = n * 10 + (part[i++] - '0');
      if (i > 0 && i < part.size() && part[i] == 'x') {
        discs += n;
        counted = true;
      } else {
        discs += 1;
      }
    }
    if (plus == std::string_view::npos) break;
    start = plus + 3;
  }
  return counted || parts > 1 ? std::min(discs, 255) : 0;
}

// A reader of the text, from its start, that cuts a field longer than any stored field
// as it reads it.
base::CsvReader csv_reader(TextSource& text, char sep) {
  text.rewind();
  return base::CsvReader([&text] { return text.read(); }, sep, kFieldLimit);
}

// Reports the fields of the last record that were cut as they were read.
void report_cut(const base::CsvReader& r, Report& report) {
  for (std::size_t i : r.cut()) {
    report.cut(Place::at_line(r.line(), i + 1), "field",
               "of more than " + std::to_string(kFieldLimit) + " bytes cut there as it was read");
  }
}

void read_discogs(base::CsvReader& r, const std::vector<std::string>& header, TextSource& text,
                  Sink& sink, Report& report) {
  std::map<std::string, std::size_t> at;
  for (std::size_t i = 0; i < header.size(); ++i) {
    const std::string_view name = trimmed(header[i]);
    at.emplace(std::string(name), i);
    // A column Discogs does not write (a collection's own field, say) has no home.
    if (!name.empty() &&
        std::find(kDiscogsColumns.begin(), kDiscogsColumns.end(), name) == kDiscogsColumns.end()) {
      report.note_column(Place::at_line(1, i + 1),
                         "column \"" + base::shown(name, base::kExcerpt) + "\" is not imported");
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
    if (n % kProgressEvery == 0) sink.progress(text.done(), text.total());
    report_cut(r, report);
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
    auto at_column = [&](const char* name) { return Place::at_line(r.line(), column(name)); };
    t.copyright = read_year(get("Released"), "Released", at_column("Released"), report);
    t.comment = std::string(trimmed(get("Collection Notes")));
    InDetails& d = t.details;
    d.label = without_number_suffix(get("Label"));
    for (std::string& no : split_list(get("Catalog#"))) {
      if (lower(no) != "none") d.catalog_nos.push_back(std::move(no));
    }
    d.format = std::string(trimmed(get("Format")));
    d.discs = discogs_discs(get("Format"));
    take_release_date(get("Released"), "Released", at_column("Released"), report, d.released);
    take_rating(get("Rating"), "Rating", at_column("Rating"), report, d.rating);
    take_date(get("Date Added"), "Date Added", at_column("Date Added"), report, d.added);
    take_grade(get("Collection Media Condition"), "Collection Media Condition",
               at_column("Collection Media Condition"), report, d.media_cond);
    take_grade(get("Collection Sleeve Condition"), "Collection Sleeve Condition",
               at_column("Collection Sleeve Condition"), report, d.sleeve_cond);
    d.discogs_id = std::string(trimmed(get("release_id")));
    sink.title(t);
  }
  stop_on_error(r);
}

// ---------------------------------------------------------------- spreadsheet

enum Col {
  kTitleNo, kTitle, kArtist, kCategory, kMedia, kSource, kNoise, kTotal, kYear, kRef,
  kComment, kCutNo, kSong, kAuthor, kLength, kCounter,
  // the title's details
  kLabel, kCatNo, kBarcode, kReleased, kCountry, kFormat, kDiscs, kMediaCond, kSleeveCond,
  kRating, kAdded, kBought, kPrice, kCurrency, kWhere, kLocation, kTags, kDiscogsId, kMbId,
  kFullTitle, kFullArtist,
  // the song's details
  kDisc, kSongArtist, kSongFull,
  // the title's loans, their values in step ("; " between)
  kBorrower, kLent, kDue, kReturned,
  kCols
};

// Header names (as header_key() leaves them) and the column each stands for. "track" is
// the song number, or the song title when another column is the number; "format" is the
// medium, or the format's description when another column is the medium.
const std::map<std::string, Col>& synonyms() {
  static const std::map<std::string, Col> kNames = {
      {"titleno", kTitleNo},      {"titlenumber", kTitleNo},  {"albumid", kTitleNo},
      {"titleid", kTitleNo},      {"albumno", kTitleNo},      {"title", kTitle},
      {"album", kTitle},          {"albumtitle", kTitle},     {"albumname", kTitle},
      {"artist", kArtist},        {"albumartist", kArtist},   {"band", kArtist},
      {"category", kCategory},    {"genre", kCategory},       {"media", kMedia},
      {"medium", kMedia},         {"tapesource", kSource},
      {"sourcemedia", kSource},   {"sourcemedium", kSource},  {"source", kSource},
      {"noisered", kNoise},       {"noisereduction", kNoise}, {"totallength", kTotal},
      {"totaltime", kTotal},      {"albumlength", kTotal},    {"playingtime", kTotal},
      {"year", kYear},            {"copyright", kYear},       {"copyrightyear", kYear},
      {"released", kReleased},    {"releaseyear", kYear},     {"refno", kRef},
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
      {"label", kLabel},          {"recordlabel", kLabel},    {"publisher", kLabel},
      {"catalognos", kCatNo},     {"catno", kCatNo},          {"catalognumber", kCatNo},
      {"cataloguenumber", kCatNo}, {"catalog#", kCatNo},      {"cat#", kCatNo},
      {"catalogno", kCatNo},      {"catalogueno", kCatNo},    {"catnumber", kCatNo},
      {"barcode", kBarcode},      {"ean", kBarcode},          {"upc", kBarcode},
      {"releasedate", kReleased}, {"country", kCountry},      {"formatdescription", kFormat},
      {"formatdetails", kFormat}, {"discs", kDiscs},          {"numberofdiscs", kDiscs},
      {"disccount", kDiscs},      {"totaldiscs", kDiscs},     {"mediacond", kMediaCond},
      {"condition", kMediaCond},  {"mediacondition", kMediaCond}, {"recordcondition", kMediaCond},
      {"vinylcondition", kMediaCond}, {"disccondition", kMediaCond}, {"grade", kMediaCond},
      {"sleevecond", kSleeveCond}, {"sleevecondition", kSleeveCond},
      {"covercondition", kSleeveCond}, {"jacketcondition", kSleeveCond},
      {"rating", kRating},        {"stars", kRating},         {"myrating", kRating},
      {"added", kAdded},          {"dateadded", kAdded},      {"bought", kBought},
      {"dateacquired", kBought},  {"acquired", kBought},      {"datepurchased", kBought},
      {"purchased", kBought},     {"purchasedate", kBought},  {"datebought", kBought},
      {"price", kPrice},          {"purchaseprice", kPrice},  {"pricepaid", kPrice},
      {"cost", kPrice},           {"paid", kPrice},           {"currency", kCurrency},
      {"wherebought", kWhere},    {"boughtat", kWhere},       {"purchasedfrom", kWhere},
      {"store", kWhere},          {"shop", kWhere},           {"seller", kWhere},
      {"location", kLocation},    {"shelf", kLocation},       {"box", kLocation},
      {"storagelocation", kLocation}, {"tags", kTags},        {"tag", kTags},
      {"keywords", kTags},        {"discogsid", kDiscogsId},  {"releaseid", kDiscogsId},
      {"discogsreleaseid", kDiscogsId}, {"mbid", kMbId},      {"musicbrainzid", kMbId},
      {"musicbrainzreleaseid", kMbId}, {"mbreleaseid", kMbId}, {"fulltitle", kFullTitle},
      {"fullartist", kFullArtist}, {"disc", kDisc},           {"discnumber", kDisc},
      {"discno", kDisc},          {"disc#", kDisc},
      {"songartist", kSongArtist}, {"trackartist", kSongArtist},
      {"songfulltitle", kSongFull}, {"loanborrower", kBorrower}, {"borrower", kBorrower},
      {"lentto", kBorrower},      {"loanedto", kBorrower},    {"onloanto", kBorrower},
      {"loanlent", kLent},        {"lent", kLent},            {"datelent", kLent},
      {"loandate", kLent},        {"lenton", kLent},          {"loandue", kDue},
      {"due", kDue},              {"duedate", kDue},          {"dueback", kDue},
      {"loanreturned", kReturned}, {"returned", kReturned},   {"datereturned", kReturned},
  };
  return kNames;
}

// The columns of a song: a row with one of them is a song's.
constexpr std::array<Col, 8> kSongCols = {kCutNo,  kSong, kAuthor,     kLength,
                                          kCounter, kDisc, kSongArtist, kSongFull};

struct Columns {
  std::array<std::optional<std::size_t>, kCols> at{};
  // Whether the rows are songs: a disc alone does not make them so.
  bool has_songs() const {
    for (Col c : kSongCols) {
      if (c != kDisc && at[c]) return true;
    }
    return false;
  }
};

// The values of a cell that lists one value for each loan: split at ';', blanks kept
// (a loan without a due date); none for a blank cell.
std::vector<std::string> in_step(std::string_view cell) {
  std::vector<std::string> v;
  if (trimmed(cell).empty()) return v;
  for (std::size_t start = 0;;) {
    const std::size_t end = cell.find(';', start);
    v.emplace_back(trimmed(cell.substr(start, end == std::string_view::npos ? end : end - start)));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return v;
}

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
  std::optional<std::size_t> track, format;
  auto not_imported = [&](std::size_t i, std::string_view name) {
    if (notes) notes->push_back({i, "column \"" + base::shown(name, base::kExcerpt) + "\" is not imported"});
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
    } else if (k == "format") {
      if (!format) {
        format = i;
        continue;
      }
    } else if (auto it = synonyms().find(k); it != synonyms().end() && !cols.at[it->second]) {
      cols.at[it->second] = i;
      continue;
    }
    if (!trimmed(header[i]).empty()) not_imported(i, trimmed(header[i]));
  }
  if (format) {
    if (!cols.at[kMedia]) {
      cols.at[kMedia] = format;
    } else if (!cols.at[kFormat]) {
      cols.at[kFormat] = format;
    } else {
      not_imported(*format, "format");
    }
  }
  if (cols.at[kDisc] && !cols.has_songs() && !track) {
    const std::size_t disc = *cols.at[kDisc];
    if (notes) {
      notes->push_back({disc, "column \"" + std::string(trimmed(header[disc])) +
                                  "\" is not imported: it is a song's disc, and the rows are "
                                  "titles"});
    }
    cols.at[kDisc].reset();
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
// Only the first rows are looked at, so that the titles seen stay few.
bool rows_share_a_title(TextSource& text, char sep, const Columns& cols) {
  constexpr std::size_t kRowsLookedAt = 65536;
  base::CsvReader r = csv_reader(text, sep);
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
    if (seen.size() == kRowsLookedAt) break;
  }
  return false;  // a malformed file is reported by the reading itself
}

// The columns of a spreadsheet's header. A "title" beside an album column ("album",
// "album title", "album name") is the song title when the rows are tracks: when another
// column is a song's (its number, "track", author, length, counter, the song's artist or
// full title, or a track id; a disc alone is not), or when rows share a title; otherwise
// the first of them is the title and the other is not imported. A song title column of
// its own keeps "title" from being the song's.
Columns map_header(const std::vector<std::string>& header, TextSource& text, char sep,
                   std::vector<ColumnNote>& notes) {
  std::optional<std::size_t> title_word, album_word;
  bool song_column = false, song_title_column = false;
  for (std::size_t i = 0; i < header.size(); ++i) {
    const std::string k = header_key(header[i]);
    if (k == "title" && !title_word) title_word = i;
    if ((k == "album" || k == "albumtitle" || k == "albumname") && !album_word) album_word = i;
    if (k == "track" || k == "trackid" || k == "songid") song_column = true;
    if (auto it = synonyms().find(k); it != synonyms().end()) {
      const Col c = it->second;
      const bool of_a_song = std::find(kSongCols.begin(), kSongCols.end(), c) != kSongCols.end();
      song_column = song_column || (of_a_song && c != kSong && c != kDisc);
      song_title_column = song_title_column || c == kSong;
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
                TextSource& text, Sink& sink, Report& report) {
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
  // The loans: one for each name in the borrower's cell, the dates' cells giving their
  // values in the same order (or blank).
  auto read_loans = [&](InTitle& t) {
    const std::vector<std::string> who = in_step(cell(kBorrower));
    if (who.empty()) return;
    std::array<std::vector<std::string>, 3> dates;
    const std::array<Col, 3> date_cols = {kLent, kDue, kReturned};
    for (std::size_t i = 0; i < 3; ++i) {
      dates[i] = in_step(cell(date_cols[i]));
      if (dates[i].empty()) dates[i].assign(who.size(), "");
      if (dates[i].size() != who.size()) {
        report.left_out(place(date_cols[i]), "the loans' dates do not go with their " +
                                                 std::to_string(who.size()) + " borrowers: not imported");
        return;
      }
    }
    for (std::size_t i = 0; i < who.size(); ++i) {
      InLoan& l = t.loans.emplace_back();
      l.place = place(kBorrower);
      l.borrower = who[i];
      take_date(dates[0][i], "date lent", place(kLent), report, l.lent);
      take_date(dates[1][i], "date due", place(kDue), report, l.due);
      take_date(dates[2][i], "date returned", place(kReturned), report, l.returned);
    }
  };
  // The details and loans of the title whose first row this is.
  auto read_details = [&](InTitle& t) {
    InDetails& d = t.details;
    d.label = std::string(cell(kLabel));
    d.catalog_nos = list_cell(cell(kCatNo));
    take_barcode(cell(kBarcode), "barcode", place(kBarcode), report, d.barcode);
    if (cols.at[kReleased]) {
      take_release_date(cell(kReleased), "release date", place(kReleased), report, d.released);
      if (!cols.at[kYear]) {
        t.copyright = read_year(d.released, "release date", place(kReleased), report);
      }
    }
    d.country = std::string(cell(kCountry));
    d.format = std::string(cell(kFormat));
    take_count(cell(kDiscs), 1, 255, "number of discs", place(kDiscs), report, d.discs);
    take_grade(cell(kMediaCond), "media condition", place(kMediaCond), report, d.media_cond);
    take_grade(cell(kSleeveCond), "sleeve condition", place(kSleeveCond), report, d.sleeve_cond);
    take_rating(cell(kRating), "rating", place(kRating), report, d.rating);
    take_date(cell(kAdded), "date added", place(kAdded), report, d.added);
    take_date(cell(kBought), "purchase date", place(kBought), report, d.bought);
    take_currency(cell(kCurrency), "currency", place(kCurrency), report, d.currency);
    take_price(cell(kPrice), "price", place(kPrice), report, d.price, d.currency);
    d.where_bought = std::string(cell(kWhere));
    d.location = std::string(cell(kLocation));
    d.tags = list_cell(cell(kTags));
    d.discogs_id = std::string(cell(kDiscogsId));
    d.mb_id = std::string(cell(kMbId));
    d.full_title = std::string(cell(kFullTitle));
    d.full_artist = std::string(cell(kFullArtist));
    read_loans(t);
  };
  for (std::size_t n = 0; r.next(f); ++n) {
    if (n % kProgressEvery == 0) sink.progress(text.done(), text.total());
    report_cut(r, report);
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
      read_details(t);
    }
    bool song = false;
    for (Col c : kSongCols) song = song || !trimmed(cell(c)).empty();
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
    take_count(cell(kDisc), 1, 255, "disc", place(kDisc), report, s.disc);
    s.song_artist = std::string(cell(kSongArtist));
    s.full_title = std::string(cell(kSongFull));
  }
  stop_on_error(r);
  flush();
}

}  // namespace

void read_csv(ByteSource& bytes, Format format, Sink& sink, Report& report, ReadInfo& info) {
  TextSource text(bytes, false);
  info.encoding = text.encoding();
  std::string first;  // the header line, for its separator
  for (std::string_view p = text.read(); !p.empty(); p = text.read()) {
    const std::size_t eol = p.find_first_of("\r\n");
    first.append(p.substr(0, eol));
    if (eol != std::string_view::npos || first.size() >= kFieldLimit) break;
  }
  const char sep = base::guess_separator(first);
  info.detail = sep == ';' ? "semicolons" : sep == '\t' ? "tabs" : "commas";
  base::CsvReader r = csv_reader(text, sep);
  std::vector<std::string> header;
  if (!r.next(header)) {
    stop_on_error(r);
    throw FileError(Place::at_line(1), "the file is empty");
  }
  report_cut(r, report);
  const bool discogs = is_discogs_header(header);
  if (format == Format::Discogs && !discogs) {
    throw FileError(Place::at_line(1),
                    "the header is not a Discogs collection export's (Catalog#, Artist, Title, "
                    "Label, Format, ..., release_id, ...)");
  }
  if (discogs && format != Format::Csv) {
    info.format = Format::Discogs;
    read_discogs(r, header, text, sink, report);
    return;
  }
  info.format = Format::Csv;
  std::vector<ColumnNote> notes;
  const Columns cols = map_header(header, text, sep, notes);
  if (!cols.at[kTitle]) {
    throw FileError(Place::at_line(1),
                    "the header fits no format: a spreadsheet needs a column for the title "
                    "(\"title\" or \"album\"), a Discogs export begins \"Catalog#,Artist,Title\"");
  }
  std::sort(notes.begin(), notes.end(),
            [](const ColumnNote& a, const ColumnNote& b) { return a.column < b.column; });
  for (const ColumnNote& n : notes) report.note_column(Place::at_line(1, n.column + 1), n.text);
  // map_header may have read on: the records after the header, from the start again.
  base::CsvReader rows = csv_reader(text, sep);
  (void)rows.next(header);
  read_sheet(rows, cols, header, text, sink, report);
}

}  // namespace kv::exchange
