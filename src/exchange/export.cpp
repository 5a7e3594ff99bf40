/*
 * Writes a whole catalogue to a stream as JSON, CSV or a web page. export_catalogue gives in_copy
 * a function that opens the data files and calls write_catalogue, which picks a writer and drives
 * it through each_title. That walks the titles in number order, gathers what belongs to each into
 * one reused TitleData and hands it to the writer, which puts it on the stream before the next
 * title is read. The writers add warnings to the shared ExportResult, while read errors come back
 * from each_title as text and help decide ok at the end.
 */
#include "exchange/export.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <set>

#include "base/fold.hpp"

#include "exchange/catalogue.hpp"
#include "exchange/detail_values.hpp"
#include "exchange/encoding.hpp"
#include "exchange/html_page.hpp"
#include "exchange/json_format.hpp"
#include "exchange/record_values.hpp"
#include "exchange/times.hpp"

namespace kv::exchange {

using namespace data;

// The order is that of the values in CsvWriter::title: 11 title columns, 5 song columns, 21 for
// the details, 3 for the song's details and 4 for the loans, 44 in all. A change here needs the
// same change there, also in the runs of bare commas that stand for missing parts.
const std::vector<std::string> kCsvColumns = {
    "title_no", "title",   "artist",    "category",   "media",  "tape_source",
    "noise_red", "total_length", "copyright", "ref_no", "comment", "cut_no",
    "song_title", "author", "length", "counter",
    // Added later, at the end, so that the files written before read as they did.
    "label", "catalog_nos", "barcode", "released", "country", "format", "discs", "media_cond",
    "sleeve_cond", "rating", "added", "bought", "price", "currency", "where_bought", "location",
    "tags", "discogs_id", "mb_id", "full_title", "full_artist",
    "disc", "song_artist", "song_full_title",
    "loan_borrower", "loan_lent", "loan_due", "loan_returned"};

namespace {

// A title with everything that belongs to it.
struct TitleData {
  TitleRecord title;
  std::vector<CutRecord> songs;
  // Runs parallel to songs: entry i belongs to songs[i] and is empty when that song has no details
  // worth writing. The writers index both with the same i.
  std::vector<std::optional<SongDetailRecord>> song_details;  // one for each song
  std::optional<DetailRecord> details;
  std::vector<LoanRecord> loans;
  std::optional<TapePlanRecord> plan;
};

// A file read along its title-number key, in step with the titles: the records of numbers
// below a title's belong to no title and are passed over.
template <class R>
class Along {
 public:
  // Reads one record ahead, so that take always has a record, or a failed status, to look at.
  Along(File<R>& file, KeyId key) : file_(file) {
    file_.set(key);
    read_ = file_.next(next_);
  }
  // Must be called with rising title numbers, since records passed over are not read again. With
  // records for 3, 5, 5 and 8, take(5) drops 3, returns both 5s and keeps 8 in next_ for a later
  // call.
  void take(int32_t title_no, std::vector<R>& out) {
    out.clear();
    while (read_.ok() && next_.TITLE_NO <= title_no) {
      if (next_.TITLE_NO == title_no) out.push_back(next_);
      read_ = file_.next(next_);
    }
  }
  // Past the end of a sequence is 33; anything else is a failed read.
  std::string error() const {
    if (read_.ok() || read_.code() == RECORD_NOT_AVAILABLE) return "";
    return "Reading " + file_.name() + " - Error: " + read_.text();
  }

 private:
  File<R>& file_;
  R next_;
  Status read_;
};

// Every title in title-number order with its songs, details and loans: one pass along
// each file's number key.
template <class F>
std::string each_title(Catalogue& cat, F&& f) {
  // Every file is set to its title-number key, because the Along readers can only keep step with
  // titles that come in the same order. f gets a reference to d, which the next title overwrites,
  // so f must copy whatever it wants to keep.
  cat.titles.set(TitleRecord::TITLE_NO_KEY);
  Along<CutRecord> songs(cat.songs, CutRecord::TITLE_NO_KEY);
  Along<SongDetailRecord> song_details(cat.song_details, SongDetailRecord::TITLE_NO_KEY);
  Along<DetailRecord> details(cat.details, DetailRecord::TITLE_NO_KEY);
  Along<LoanRecord> loans(cat.loans, LoanRecord::TITLE_NO_KEY);
  Along<TapePlanRecord> plans(cat.plans, TapePlanRecord::TITLE_NO_KEY);
  std::vector<TapePlanRecord> plan;
  TitleData d;
  std::vector<SongDetailRecord> these;
  std::vector<DetailRecord> detail;
  Status titles_read;
  // The status is kept outside the loop so that the code after it can tell the end of the file
  // from a failed read.
  while ((titles_read = cat.titles.next(d.title)).ok()) {
    const int32_t n = d.title.TITLE_NO;
    songs.take(n, d.songs);
    song_details.take(n, these);
    d.song_details.assign(d.songs.size(), std::nullopt);
    // A merge of two sorted lists in which at only moves forward. With songs 1, 2, 4 and details
    // for 2 and 3, the detail for 2 lands on index 1; for 3, at stops on song 4, the numbers
    // differ and the detail is dropped.
    std::size_t at = 0;
    for (SongDetailRecord& sd : these) {  // both in song-number order
      while (at < d.songs.size() && d.songs[at].CUT_NO < sd.CUT_NO) ++at;
      // The key numbers are zeroed in a copy, so that they alone do not make the record count as
      // holding something. The record stored is the untouched sd.
      SongDetailRecord probe = sd;
      probe.TITLE_NO = 0;
      probe.CUT_NO = 0;
      if (at < d.songs.size() && d.songs[at].CUT_NO == sd.CUT_NO && holds_something(probe)) {
        d.song_details[at] = sd;
      }
    }
    details.take(n, detail);
    d.details.reset();
    // Only the first details record of a title is used, and one with nothing but its title number
    // counts as none.
    if (!detail.empty()) {
      DetailRecord probe = detail.front();
      probe.TITLE_NO = 0;
      if (holds_something(probe)) d.details = detail.front();
    }
    loans.take(n, d.loans);
    plans.take(n, plan);
    d.plan.reset();
    if (!plan.empty()) d.plan = plan.front();
    f(static_cast<const TitleData&>(d));
  }
  // A failed read of the titles is reported ahead of the other files' errors. By now f has already
  // been called for the titles read before the failure.
  if (!titles_read.ok() && titles_read.code() != RECORD_NOT_AVAILABLE) {
    return "Reading " + cat.titles.name() + " - Error: " + titles_read.text();
  }
  // These are looked at only after the pass: a file that fails midway yields no more records, and
  // the titles after that point go to f without them. Only the first message is returned.
  for (const std::string& e :
       {songs.error(), song_details.error(), details.error(), loans.error(), plans.error()}) {
    if (!e.empty()) return e;
  }
  return "";
}

// The member pointer picks the text field, and N is deduced from it, so one function serves the
// artists, categories and media. The values come in the order of key 0.
template <class R, int N>
std::vector<std::string> lookup_values(File<R>& file, Str<N> R::*field) {
  std::vector<std::string> v;
  file.set(KeyId{0});
  R entry;
  while (file.next(entry).ok()) v.push_back((entry.*field).str());
  return v;
}

// "; " between the values of a list field (one a line in the record).
std::string joined(const std::string& list_field) {
  std::string s;
  for (const std::string& v : list_values(list_field)) s += (s.empty() ? "" : "; ") + v;
  return s;
}

// For CSV columns where 0 means not given: the column is left empty. The JSON writes these same
// numbers as 0.
std::string number_text(long n) { return n == 0 ? std::string() : std::to_string(n); }

// The details' texts by their names in the files, in the order the files have them.
template <class V>
void detail_texts(const DetailRecord& d, V&& v) {
  // The comma operators run the calls from left to right, so this is also the order of a title's
  // warnings; catalog_nos and tags come last. DISCS, RATING and PRICE are absent because they are
  // not text, and the one caller checks text.
  v("label", d.LABEL.str()), v("barcode", d.BARCODE.str()), v("released", d.RELEASED.str()),
      v("country", d.COUNTRY.str()), v("format", d.FORMAT.str()),
      v("media_cond", d.MEDIA_COND.str()), v("sleeve_cond", d.SLEEVE_COND.str()),
      v("added", d.ADDED.str()), v("bought", d.BOUGHT.str()), v("currency", d.CURRENCY.str()),
      v("where_bought", d.WHERE_BOUGHT.str()), v("location", d.LOCATION.str()),
      v("discogs_id", d.DISCOGS_ID.str()), v("mb_id", d.MB_ID.str()),
      v("full_title", d.FULL_TITLE.str()), v("full_artist", d.FULL_ARTIST.str()),
      v("catalog_nos", d.CATALOG_NOS.str()), v("tags", d.TAGS.str());
}

// Holds what the three writers share: the stream, the result and the checks that add warnings.
// Both are references, so the stream and the result must outlive the writer. A check only records
// a warning; it changes no text and stops nothing.
class Writer {
 public:
  Writer(std::ostream& out, ExportResult& result) : out_(out), result_(result) {}

 protected:
  // The text as UTF-8: bytes that are not are written as U+FFFD, with a warning.
  void check(const std::string& s, const char* field, int32_t title_no) {
    // One warning for each value however many bad bytes it has, since the scan stops at the first.
    if (invalid_utf8_at(s) != std::string::npos) {
      result_.warnings.push_back("title number " + std::to_string(title_no) + ": " + field +
                                 " holds bytes that are not UTF-8, written as U+FFFD");
    }
  }
  void check_title(const TitleData& d) {
    const TitleRecord& t = d.title;
    // Pointers to the records' own strings, so nothing is copied for the check. The names are
    // those of the CSV columns, which lets a warning be matched to a column.
    const std::pair<const char*, const std::string*> fields[] = {
        {"title", &t.TITLE.str()},         {"artist", &t.ARTIST.str()},
        {"category", &t.CATEGORY.str()},   {"media", &t.MEDIA.str()},
        {"tape_source", &t.TAPE_SOURCE.str()}, {"noise_red", &t.NOISE_RED.str()},
        {"ref_no", &t.REF_NO.str()},       {"comment", &t.COMMENT.str()}};
    for (const auto& [name, value] : fields) check(*value, name, t.TITLE_NO);
    if (d.details) {
      detail_texts(*d.details, [&](const char* name, const std::string& v) { check(v, name, t.TITLE_NO); });
    }
    for (const LoanRecord& l : d.loans) check(l.BORROWER.str(), "loan_borrower", t.TITLE_NO);
  }
  void check_songs(const TitleData& d) {
    // Indexing song_details with i relies on each_title having sized it to the number of songs.
    for (std::size_t i = 0; i < d.songs.size(); ++i) {
      check(d.songs[i].SONG_TITLE.str(), "song_title", d.title.TITLE_NO);
      check(d.songs[i].AUTHOR.str(), "author", d.title.TITLE_NO);
      if (const auto& sd = d.song_details[i]) {
        check(sd->ARTIST.str(), "song_artist", d.title.TITLE_NO);
        check(sd->FULL_TITLE.str(), "song_full_title", d.title.TITLE_NO);
      }
    }
  }
  std::ostream& out_;
  ExportResult& result_;
};

// Writes the JSON piece by piece instead of building a document, which fixes the order of the keys
// and keeps memory to one title at a time. The library is used only to quote strings. The calls
// must come in the order begin, lookups, titles_begin, title for each title, end, as each leaves
// the text open for the next.
class JsonWriter : public Writer {
 public:
  using Writer::Writer;

  // Ends with a comma unless last is set; write_catalogue never sets it, because the titles array
  // follows the three lists. An empty list is written as [] on one line.
  void lookups(const char* name, const std::vector<std::string>& values, bool last = false) {
    out_ << "  \"" << name << "\": [";
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (invalid_utf8_at(values[i]) != std::string::npos) {
        result_.warnings.push_back(std::string(name) + ": an entry holds bytes that are not UTF-8, written as U+FFFD");
      }
      out_ << (i ? ",\n    " : "\n    ") << quoted(values[i]);
    }
    out_ << (values.empty() ? "]" : "\n  ]") << (last ? "\n" : ",\n");
  }

  void begin() {
    out_ << "{\n  \"format\": " << quoted(json_keys::kFormatName) << ",\n  \"version\": "
         << json_keys::kVersion << ",\n";
  }

  void titles_begin() { out_ << "  \"titles\": ["; }

  void title(const TitleData& d) {
    const TitleRecord& t = d.title;
    // The comma goes in front of every title but the first, since the number of titles is not
    // known in advance.
    out_ << (first_ ? "\n" : ",\n");
    first_ = false;
    const int32_t n = t.TITLE_NO;
    check_title(d);
    check_songs(d);
    out_ << "    {\n      \"title_no\": " << n << ",\n";
    text("title", t.TITLE.str());
    text("artist", t.ARTIST.str());
    text("category", t.CATEGORY.str());
    text("media", t.MEDIA.str());
    text("tape_source", t.TAPE_SOURCE.str());
    text("noise_red", t.NOISE_RED.str());
    out_ << "      \"total_length\": " << quoted(time_value_text(t.TOTAL_LENGTH)) << ",\n";
    out_ << "      \"copyright\": " << t.COPYRIGHT << ",\n";
    text("ref_no", t.REF_NO.str());
    text("comment", t.COMMENT.str());
    // Details, loans and tape_plan are left out altogether when a title has none. Each ends with a
    // comma when present, which is valid because songs is written for every title and closes it.
    if (d.details) details(*d.details);
    if (!d.loans.empty()) {
      out_ << "      \"loans\": [";
      for (std::size_t i = 0; i < d.loans.size(); ++i) {
        const LoanRecord& l = d.loans[i];
        out_ << (i ? ",\n        " : "\n        ") << "{\"borrower\": " << quoted(l.BORROWER.str())
             << ", \"lent\": " << quoted(l.LENT.str()) << ", \"due\": " << quoted(l.DUE.str())
             << ", \"returned\": " << quoted(l.RETURNED.str()) << "}";
      }
      out_ << "\n      ],\n";
    }
    if (d.plan) {
      out_ << "      \"tape_plan\": {\"tape\": " << d.plan->TAPE << ", \"gap\": " << int{d.plan->GAP}
           << ", \"side_b\": " << int{d.plan->SIDE_B} << "},\n";
    }
    out_ << "      \"songs\": [";
    for (std::size_t i = 0; i < d.songs.size(); ++i) {
      const CutRecord& s = d.songs[i];
      // int{} widens the number before it is streamed: a field as small as a char would otherwise
      // come out as a character. It also fails to compile if the field ever grows wider than int.
      out_ << (i ? ",\n        " : "\n        ") << "{\"cut_no\": " << int{s.CUT_NO}
           << ", \"song_title\": " << quoted(s.SONG_TITLE.str())
           << ", \"author\": " << quoted(s.AUTHOR.str())
           << ", \"length\": " << quoted(song_length_text(s.LENGTH)) << ", \"counter\": " << s.COUNTER;
      if (const auto& sd = d.song_details[i]) {
        out_ << ", \"disc\": " << int{sd->DISC} << ", \"song_artist\": " << quoted(sd->ARTIST.str())
             << ", \"song_full_title\": " << quoted(sd->FULL_TITLE.str());
      }
      out_ << "}";
    }
    out_ << (d.songs.empty() ? "]" : "\n      ]") << "\n    }";
  }

  // With no titles the opening bracket is closed on its own line, giving "titles": [].
  void end() { out_ << (first_ ? "]\n}\n" : "\n  ]\n}\n"); }

 private:
  static std::string quoted(const std::string& s) {
    return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  static std::string list(const std::string& field) {
    std::string s = "[";
    // s starts as a lone bracket, so a size above 1 means a value is already there and a separator
    // is due.
    for (const std::string& v : list_values(field)) s += (s.size() > 1 ? ", " : "") + quoted(v);
    return s + "]";
  }
  void text(const char* key, const std::string& value) {
    out_ << "      \"" << key << "\": " << quoted(value) << ",\n";
  }
  void details(const DetailRecord& d) {
    // last leaves off the comma, which JSON does not allow before the closing brace. A key added
    // after full_artist has to take over the flag.
    auto line = [&](const char* key, const std::string& json, bool last = false) {
      out_ << "        \"" << key << "\": " << json << (last ? "\n" : ",\n");
    };
    out_ << "      \"details\": {\n";
    line("label", quoted(d.LABEL.str()));
    line("catalog_nos", list(d.CATALOG_NOS.str()));
    line("barcode", quoted(d.BARCODE.str()));
    line("released", quoted(d.RELEASED.str()));
    line("country", quoted(d.COUNTRY.str()));
    line("format", quoted(d.FORMAT.str()));
    line("discs", std::to_string(int{d.DISCS}));
    line("media_cond", quoted(d.MEDIA_COND.str()));
    line("sleeve_cond", quoted(d.SLEEVE_COND.str()));
    line("rating", std::to_string(int{d.RATING}));
    line("added", quoted(d.ADDED.str()));
    line("bought", quoted(d.BOUGHT.str()));
    line("price", quoted(price_text(d.PRICE)));
    line("currency", quoted(d.CURRENCY.str()));
    line("where_bought", quoted(d.WHERE_BOUGHT.str()));
    line("location", quoted(d.LOCATION.str()));
    line("tags", list(d.TAGS.str()));
    line("discogs_id", quoted(d.DISCOGS_ID.str()));
    line("mb_id", quoted(d.MB_ID.str()));
    line("full_title", quoted(d.FULL_TITLE.str()));
    line("full_artist", quoted(d.FULL_ARTIST.str()), true);
    out_ << "      },\n";
  }
  bool first_ = true;
};

// header comes first, then title for each title. There is no end call, since a CSV file needs
// nothing to close it.
class CsvWriter : public Writer {
 public:
  using Writer::Writer;

  void header() {
    // The names go out unquoted, so a new one must hold no comma, quote or line break.
    for (std::size_t i = 0; i < kCsvColumns.size(); ++i) out_ << (i ? "," : "") << kCsvColumns[i];
    out_ << "\r\n";
  }

  void title(const TitleData& d) {
    const TitleRecord& t = d.title;
    const int32_t n = t.TITLE_NO;
    check_title(d);
    // The eleven title columns, ending in a comma. They are built once and repeated in front of
    // every song of the title.
    std::string row;
    row += std::to_string(n) + ",";
    row += field(t.TITLE.str()) + "," + field(t.ARTIST.str()) + "," + field(t.CATEGORY.str()) + ",";
    row += field(t.MEDIA.str()) + "," + field(t.TAPE_SOURCE.str()) + "," + field(t.NOISE_RED.str()) + ",";
    row += time_value_text(t.TOTAL_LENGTH) + ",";
    // A zero year becomes an empty column here, whereas the JSON writes 0.
    row += (t.COPYRIGHT != 0 ? std::to_string(t.COPYRIGHT) : std::string()) + ",";
    row += field(t.REF_NO.str()) + "," + field(t.COMMENT.str()) + ",";
    const std::string extra = details(d);
    const std::string loans = loan_columns(d.loans);
    if (d.songs.empty()) {
      // Keeps the row at 44 columns: row gives 11, the four commas make 5 empty song columns,
      // extra brings 21 with a comma before each, the next three commas make 3 empty ones and
      // loans adds 4.
      out_ << row << ",,,," << extra << ",,," << loans << "\r\n";
      return;
    }
    check_songs(d);
    for (std::size_t i = 0; i < d.songs.size(); ++i) {
      const CutRecord& s = d.songs[i];
      // A length of 0 is left empty, but a counter of 0 is written as 0. extra starts with its own
      // comma, and the comma after it opens the three columns of the song's details.
      out_ << row << int{s.CUT_NO} << "," << field(s.SONG_TITLE.str()) << ","
           << field(s.AUTHOR.str()) << "," << (s.LENGTH != 0 ? song_length_text(s.LENGTH) : "")
           << "," << s.COUNTER << extra << ",";
      if (const auto& sd = d.song_details[i]) {
        out_ << number_text(sd->DISC) << "," << field(sd->ARTIST.str()) << "," << field(sd->FULL_TITLE.str());
      } else {
        // Two commas part three empty columns, so the loans stay in their place.
        out_ << ",,";
      }
      out_ << loans << "\r\n";
    }
  }

 private:
  // RFC 4180: quoted when it holds a comma, a quote or a line break; quotes doubled.
  static std::string field(const std::string& s) {
    // Text without special characters is returned as it is. Say "hi" becomes "Say ""hi""".
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string q = "\"";
    for (char c : s) {
      if (c == '"') q += '"';
      q += c;
    }
    return q + "\"";
  }
  // The details' columns, each after a comma.
  static std::string details(const TitleData& t) {
    // One comma for each of the 21 values in the list below; a column added there must raise this
    // number too, or the loans shift in titles without details.
    if (!t.details) return std::string(21, ',');
    const DetailRecord& d = *t.details;
    std::string s;
    // The order is that of kCsvColumns from label to full_artist. Texts pass through field;
    // numbers and the price do not.
    for (const std::string& v :
         {field(d.LABEL.str()), field(joined(d.CATALOG_NOS.str())), field(d.BARCODE.str()),
          field(d.RELEASED.str()), field(d.COUNTRY.str()), field(d.FORMAT.str()),
          number_text(d.DISCS), field(d.MEDIA_COND.str()), field(d.SLEEVE_COND.str()),
          number_text(d.RATING), field(d.ADDED.str()), field(d.BOUGHT.str()), price_text(d.PRICE),
          field(d.CURRENCY.str()), field(d.WHERE_BOUGHT.str()), field(d.LOCATION.str()),
          field(joined(d.TAGS.str())), field(d.DISCOGS_ID.str()), field(d.MB_ID.str()),
          field(d.FULL_TITLE.str()), field(d.FULL_ARTIST.str())}) {
      s += "," + v;
    }
    return s;
  }
  // The loans' four columns, each after a comma: the loans' values in step, "; " between.
  static std::string loan_columns(const std::vector<LoanRecord>& loans) {
    // The separator is written even around a blank value, so the n-th entry of each column belongs
    // to the n-th loan. Without loans the result is four empty columns.
    std::string who, lent, due, back;
    for (std::size_t i = 0; i < loans.size(); ++i) {
      const char* sep = i ? "; " : "";
      who += sep + loans[i].BORROWER.str();
      lent += sep + loans[i].LENT.str();
      due += sep + loans[i].DUE.str();
      back += sep + loans[i].RETURNED.str();
    }
    // Only the blank goes and the semicolon stays: "2021-04-01; " becomes "2021-04-01;", which
    // still shows a second loan with no date. due and back are trimmed because an open loan leaves
    // them blank.
    for (std::string* s : {&due, &back}) {
      while (!s->empty() && s->back() == ' ') s->pop_back();  // "2021-04-01; " for a blank last
    }
    return "," + field(who) + "," + field(lent) + "," + field(due) + "," + field(back);
  }
};


// The web page (exchange/html_page.hpp): the page's fixed parts around its data, one
// title a line in title-number order, each an array in the order the page's script reads.
class HtmlWriter : public Writer {
 public:
  using Writer::Writer;

  // Opens the page and its data object, with fold first and then the titles array, which stays
  // open until end closes it.
  void begin(const std::string& heading) {
    out_ << html::page_start(heading) << "{\"fold\":" << html::script_json(html::fold_exceptions())
         << ",\"titles\":[";
  }

  void title(const TitleData& d) {
    const TitleRecord& t = d.title;
    check_title(d);
    check_songs(d);
    // An empty record takes the place of missing details, so the code below reads x without
    // testing d.details each time. It has to live as long as x, which is a reference.
    const DetailRecord none;
    const DetailRecord& x = d.details ? *d.details : none;
    // Media and sleeve condition share one column, with "-" for the blank one: VG+ and a blank
    // sleeve give "VG+/-". When both are blank the column is empty, not "-/-".
    std::string condition;
    if (!x.MEDIA_COND.str().empty() || !x.SLEEVE_COND.str().empty()) {
      condition = (x.MEDIA_COND.str().empty() ? "-" : x.MEDIA_COND.str()) + "/" +
                  (x.SLEEVE_COND.str().empty() ? "-" : x.SLEEVE_COND.str());
    }
    const std::string year = t.COPYRIGHT != 0 ? std::to_string(t.COPYRIGHT) : std::string();
    // The columns' texts the page sorts by, then the rest of what a search finds.
    const std::string catalog_nos = joined(x.CATALOG_NOS.str()), tags = joined(x.TAGS.str());
    // Columns go in before the rest: their lines are found by position, so nothing may come
    // between them. The twelve columns thus take the first twelve lines of the search text.
    SearchText search;
    for (const std::string* s :
         {&t.TITLE.str(), &t.ARTIST.str(), &t.CATEGORY.str(), &t.MEDIA.str(), &t.REF_NO.str(),
          &x.LABEL.str(), &catalog_nos, &x.BARCODE.str(), &x.COUNTRY.str(), &x.FORMAT.str(), &tags,
          &x.LOCATION.str()}) {
      search.column(*s);
    }
    for (const std::string* s :
         {&year, &x.RELEASED.str(), &t.COMMENT.str(), &t.TAPE_SOURCE.str(), &t.NOISE_RED.str(),
          &x.FULL_TITLE.str(), &x.FULL_ARTIST.str(), &x.WHERE_BOUGHT.str()}) {
      search.more(*s);
    }
    for (const CutRecord& s : d.songs) {
      search.more(s.SONG_TITLE.str());
      search.more(s.AUTHOR.str());
    }
    // The values are told apart by position alone. Counting from 0, the title number is at 0, the
    // search text at 19, the opened texts at 20 and the songs at 21, so a value put in between
    // moves all that follow. The leading line break gives each title its own line.
    std::string row = "\n[" + std::to_string(t.TITLE_NO);
    for (const std::string* s : {&t.TITLE.str(), &t.ARTIST.str(), &t.CATEGORY.str(), &t.MEDIA.str()}) {
      row += "," + quoted(*s);
    }
    row += "," + quoted(time_value_text(t.TOTAL_LENGTH)) + "," + std::to_string(t.COPYRIGHT);
    row += "," + quoted(t.REF_NO.str()) + "," + quoted(x.LABEL.str()) + "," + quoted(catalog_nos);
    row += "," + quoted(x.BARCODE.str()) + "," + quoted(x.RELEASED.str()) + "," + quoted(x.COUNTRY.str());
    row += "," + quoted(x.FORMAT.str()) + "," + std::to_string(int{x.DISCS}) + "," + quoted(condition);
    row += "," + std::to_string(int{x.RATING}) + "," + quoted(tags) + "," + quoted(x.LOCATION.str());
    row += "," + quoted(search.text) + ",[";
    // The texts a title shows when it is opened, by their place in the page's list.
    std::string price = price_text(x.PRICE);
    // The currency is shown only together with a price, as in "12.50 EUR"; without a price it is
    // left out.
    if (!price.empty() && !x.CURRENCY.str().empty()) price += " " + x.CURRENCY.str();
    // k counts blank texts too, while only the others are written, each after its place. A title
    // with just a comment and a full title gives [2,"...",3,"..."]. A new text belongs at the end
    // of the list, or the places after it change.
    int k = 0;
    bool first = true;
    for (const std::string& s :
         {t.TAPE_SOURCE.str(), t.NOISE_RED.str(), t.COMMENT.str(), x.FULL_TITLE.str(),
          x.FULL_ARTIST.str(), x.ADDED.str(), x.BOUGHT.str(), price, x.WHERE_BOUGHT.str(),
          x.DISCOGS_ID.str(), x.MB_ID.str()}) {
      if (!s.empty()) {
        row += (first ? "" : ",") + std::to_string(k) + "," + quoted(s);
        first = false;
      }
      ++k;
    }
    row += "],[";
    for (std::size_t i = 0; i < d.songs.size(); ++i) {
      const CutRecord& s = d.songs[i];
      // Four values a song: number, title, author and length, the length blank when it is 0.
      row += (i ? ",[" : "[") + std::to_string(int{s.CUT_NO}) + "," + quoted(s.SONG_TITLE.str()) +
             "," + quoted(s.AUTHOR.str()) + "," +
             quoted(s.LENGTH != 0 ? song_length_text(s.LENGTH) : std::string()) + "]";
    }
    // The first of the two brackets closes the song list, the second the title's array.
    out_ << (first_ ? "" : ",") << html::script_json(row + "]]");
    first_ = false;
  }

  void end() { out_ << "\n]}" << html::page_end(); }

 private:
  static std::string quoted(const std::string& s) {
    return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  // A title's search text: its texts folded, one a line (a line break in one becomes a
  // blank). First the sorted columns' in their order, then the others, each text once,
  // blanks left out: a song's author is most often the artist.
  struct SearchText {
    std::string text;
    int lines = 0;
    std::set<std::string> seen;
    // Adds its line even when the value is blank or repeats another, because the line's position
    // tells which column it is. It is still noted in seen, so that more does not add the same text
    // again.
    void column(const std::string& value) {
      std::string f = folded(value);
      seen.insert(f);
      add(f);
    }
    void more(const std::string& value) {
      std::string f = folded(value);
      // insert reports true only for a text not seen before, so an author equal to the artist adds
      // nothing.
      if (!f.empty() && seen.insert(f).second) add(f);
    }
    void add(const std::string& f) {
      // Counts lines instead of testing whether text is empty: after a blank title text is still
      // empty, yet the artist must go on the second line. A blank title and the artist Anna give a
      // line break followed by the folded name.
      if (lines++ > 0) text += '\n';
      text += f;
    }
    static std::string folded(const std::string& value) {
      std::string f = base::fold(value);
      // A line break left inside a value would split it over two lines and shift every column
      // after it.
      for (char& c : f) {
        if (c == '\n' || c == '\r') c = ' ';
      }
      return f;
    }
  };
  bool first_ = true;
};

}  // namespace

// The data files must be open already, and they stay open. The writers share no virtual interface,
// so each format has its own branch with the same counting of titles and songs around w.title.
ExportResult write_catalogue(Catalogue& cat, ExportFormat format, std::ostream& out) {
  ExportResult result;
  std::string error;
  if (format == ExportFormat::Json) {
    JsonWriter w(out, result);
    w.begin();
    w.lookups("artists", lookup_values(cat.artists, &ArtistRecord::ARTIST));
    w.lookups("categories", lookup_values(cat.categories, &CategoryRecord::CATEGORY));
    w.lookups("media", lookup_values(cat.media, &MediaRecord::MEDIA));
    w.titles_begin();
    error = each_title(cat, [&](const TitleData& d) {
      w.title(d);
      ++result.titles;
      result.songs += static_cast<long>(d.songs.size());
    });
    // Runs even when each_title returned an error, so the text is closed properly although titles
    // may be missing. Callers must go by ok, not by whether the output parses.
    w.end();
  } else if (format == ExportFormat::Html) {
    HtmlWriter w(out, result);
    w.begin(cat.settings.HEADING.str().empty() ? "Catalogue" : cat.settings.HEADING.str());
    error = each_title(cat, [&](const TitleData& d) {
      w.title(d);
      ++result.titles;
      result.songs += static_cast<long>(d.songs.size());
    });
    w.end();
  } else {
    CsvWriter w(out, result);
    w.header();
    error = each_title(cat, [&](const TitleData& d) {
      w.title(d);
      ++result.titles;
      result.songs += static_cast<long>(d.songs.size());
    });
  }
  // Pushes out what the stream still buffers, so that a failure of the last write shows in the
  // test of out below.
  out.flush();
  // A read error takes precedence over an output error, and ok is set only without either.
  // Warnings do not affect ok.
  if (!error.empty()) {
    result.error = error;
  } else if (!out) {
    result.error = "the output cannot be written";
  } else {
    result.ok = true;
  }
  return result;
}

ExportResult export_catalogue(const std::filesystem::path& dir, ExportFormat format,
                              std::ostream& out, const Patience& patience) {
  ExportResult result;
  if (std::string e = no_catalogue(dir); !e.empty()) {
    result.error = e;
    return result;
  }
  // Returns nothing and leaves its outcome in result, which it holds by reference. If the files
  // cannot be opened, nothing is written to out and ok is still false.
  const auto write_copy = [&] {
    Catalogue cat;
    if (std::string e = open_data_files(cat); !e.empty()) {
      result.error = e;
      return;
    }
    for (Table* t : data_files(cat)) t->cache(KeyId{0}, 0.25);
    // The web page is headed as the main menu is; without a readable heading, "Catalogue".
    if (format == ExportFormat::Html && cat.settings_file.table().open().ok()) {
      (void)cat.read_settings();
      (void)cat.settings_file.table().close();
    }
    // Replaces result as a whole: counts, warnings, error and ok all come from write_catalogue.
    result = write_catalogue(cat, format, out);
    close_data_files(cat);
  };
  const std::string copied = in_copy(dir, write_copy, patience);
  // A message from in_copy itself replaces any error the writing left.
  if (!copied.empty()) result.error = copied;
  return result;
}

}  // namespace kv::exchange
