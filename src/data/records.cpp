/*
 * Describes each record file to the store as a Layout and converts list fields between text with
 * line breaks and vectors of values. Key parts are positions in the column list and a KeyId is a
 * position in the key list, so columns must keep the order of the record's fields() and keys that
 * of its KeyId constants. Inserting or moving an entry here means changing the header to match.
 * list_field writes the form that list_values reads back.
 */
#include "data/records.hpp"

namespace kv::data {

namespace {
Column text(const char* name, int width) { return {name, Kind::Text, width}; }
Column num(const char* name, Kind kind) { return {name, kind, 0}; }
}  // namespace

const Layout& TitleRecord::layout() {
  // Built on the first call and kept until the program ends, so callers may hold the reference;
  // the other layouts work the same way.
  static const Layout l{
      "KVTITLE",
      "TIT",
      {text("TITLE", 40), num("TITLE_NO", Kind::Long), text("ARTIST", 30), text("CATEGORY", 20),
       text("MEDIA", 10), text("TAPE_SOURCE", 10), text("NOISE_RED", 5),
       num("TOTAL_LENGTH", Kind::Long), num("COPYRIGHT", Kind::Short), text("REF_NO", 4),
       {"COMMENT", Kind::Memo, 72}},
      {{"TITLE_KEY", {0}, false},
       {"ARTIST_KEY", {2}, false},
       {"TITLE_NO_KEY", {1}, true},
       {"CAT_KEY", {3, 2}, false},
       {"MEDIA_KEY", {4, 2}, false},
       {"REF_NO_KEY", {9, 0}, false}}};
  return l;
}

// TITLE_NO_KEY joins title and song number, so a song number is unique only within its title.
// Table::sum_of compares just the first component and can therefore add up LENGTH over one title's
// songs.
const Layout& CutRecord::layout() {
  static const Layout l{"KVCUT",
                        "CUT",
                        {num("TITLE_NO", Kind::Long), num("CUT_NO", Kind::Byte),
                         text("SONG_TITLE", 40), text("AUTHOR", 30), num("LENGTH", Kind::Long),
                         num("COUNTER", Kind::Decimal)},
                        {{"TITLE_NO_KEY", {0, 1}, true}, {"CUT_KEY", {2}, false}}};
  return l;
}

const Layout& ArtistRecord::layout() {
  static const Layout l{"KVART", "ART", {text("ARTIST", 30)}, {{"ARTIST_KEY", {0}, true}}};
  return l;
}

const Layout& CategoryRecord::layout() {
  static const Layout l{
      "KVCAT", "CAT", {text("CATEGORY", 20)}, {{"CATEGORY_KEY", {0}, true}}};
  return l;
}

const Layout& MediaRecord::layout() {
  static const Layout l{"KVMEDIA", "MED", {text("MEDIA", 10)}, {{"MEDIA_KEY", {0}, true}}};
  return l;
}

// With no keys, the record cannot be looked up by value, only by its number or a pass over the
// file.
const Layout& SettingsRecord::layout() {
  static const Layout l{"KVDEF",
                        "DEF",
                        {text("HEADING", 45), text("COLOR_MODE", 1), text("COMPRESS_ON", 10),
                         text("COMPRESS_OFF", 10), text("BOLD_ON", 10), text("BOLD_OFF", 10),
                         text("LPI6", 10), text("LPI8", 10), num("SMALL_MARGIN", Kind::Byte),
                         num("SMALL_LINES", Kind::Byte), num("LARGE_MARGIN", Kind::Byte),
                         num("LARGE_LINES", Kind::Byte)},
                        {}};
  return l;
}

// The two list memos have room for full lists: 10 values of 30 characters and 9 line breaks make
// 309 of the 340.
const Layout& DetailRecord::layout() {
  static const Layout l{"KVDETAIL",
                        "DET",
                        {num("TITLE_NO", Kind::Long), text("LABEL", 60),
                         {"CATALOG_NOS", Kind::Memo, 340}, text("BARCODE", 14),
                         text("RELEASED", 10), text("COUNTRY", 30), text("FORMAT", 60),
                         num("DISCS", Kind::Byte), text("MEDIA_COND", 3), text("SLEEVE_COND", 3),
                         num("RATING", Kind::Byte), text("ADDED", 10), text("BOUGHT", 10),
                         num("PRICE", Kind::Long), text("CURRENCY", 3), text("WHERE_BOUGHT", 40),
                         text("LOCATION", 40), {"TAGS", Kind::Memo, 340}, text("DISCOGS_ID", 20),
                         text("MB_ID", 36), {"FULL_TITLE", Kind::Memo, 200},
                         {"FULL_ARTIST", Kind::Memo, 200}},
                        {{"TITLE_NO_KEY", {0}, true}}};
  return l;
}

const Layout& SongDetailRecord::layout() {
  static const Layout l{"KVCUTDET",
                        "CDT",
                        {num("TITLE_NO", Kind::Long), num("CUT_NO", Kind::Byte),
                         num("DISC", Kind::Byte), text("ARTIST", 60),
                         {"FULL_TITLE", Kind::Memo, 200}},
                        {{"TITLE_NO_KEY", {0, 1}, true}}};
  return l;
}

// Dates written YYYY-MM-DD sort as text in date order. A blank RETURNED has a key of just the end
// byte 0x02, below any digit, which puts loans still out ahead of returned ones in OUT_KEY.
const Layout& LoanRecord::layout() {
  static const Layout l{"KVLOAN",
                        "LOA",
                        {num("TITLE_NO", Kind::Long), text("BORROWER", 40), text("LENT", 10),
                         text("DUE", 10), text("RETURNED", 10)},
                        {{"TITLE_NO_KEY", {0, 2}, false},
                         {"OUT_KEY", {4, 2}, false},
                         {"BORROWER_KEY", {1}, false}}};
  return l;
}

const Layout& TapePlanRecord::layout() {
  static const Layout l{"KVPLAN",
                        "PLN",
                        {num("TITLE_NO", Kind::Long), num("TAPE", Kind::Short),
                         num("GAP", Kind::Byte), num("SIDE_B", Kind::Byte)},
                        {{"TITLE_NO_KEY", {0}, true}}};
  return l;
}

std::vector<std::string> list_values(std::string_view field) {
  std::vector<std::string> out;
  while (!field.empty()) {
    const auto nl = field.find('\n');
    const std::string_view line = field.substr(0, nl);
    const auto first = line.find_first_not_of(' ');
    if (first != std::string_view::npos) out.emplace_back(trim_right(line.substr(first)));
    // Leaving here matters: npos + 1 wraps to 0, so remove_prefix would take nothing off and the
    // loop would not end.
    if (nl == std::string_view::npos) break;
    field.remove_prefix(nl + 1);
  }
  return out;
}

std::string list_field(const std::vector<std::string>& values, int width, int count, int* dropped) {
  std::string out;
  int kept = 0, lost = 0;
  std::vector<std::string> seen;
  for (const std::string& v : values) {
    std::string_view value = v;
    const auto first = value.find_first_not_of(' ');
    if (first == std::string_view::npos) continue;
    value = trim_right(value.substr(first));
    // Trimmed again because the cut can fall just after a blank inside the value.
    const std::string cut_value(trim_right(value.substr(0, cut_size(value, width))));
    if (cut_value.size() != value.size()) ++lost;
    bool repeat = false;
    // Compared after cutting, so two long values that differ only past the width count as repeats.
    for (const std::string& s : seen) repeat = repeat || same_key(s, cut_value);
    if (repeat) continue;
    // Tested after the repeat check, so a repeat met when the list is full is skipped without
    // being counted as lost.
    if (kept == count) {
      ++lost;
      continue;
    }
    seen.push_back(cut_value);
    // The line break goes before each value but the first, so the field neither starts nor ends
    // with one of these separators.
    if (kept++ > 0) out += '\n';
    out += cut_value;
  }
  if (dropped) *dropped = lost;
  return out;
}

}  // namespace kv::data
