// korven-export's JSON, read title by title: each title object is handed on and dropped
// as soon as it is complete, so a large catalogue never sits in memory as a whole.
#include <nlohmann/json.hpp>

#include <iterator>

#include "exchange/detail_values.hpp"
#include "exchange/formats.hpp"
#include "exchange/json_format.hpp"
#include "exchange/times.hpp"

namespace kv::exchange {

namespace {

using nlohmann::json;

// A character iterator that leaves where it is for the progress report.
struct CountingIterator {
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;
  const char* at = nullptr;
  const char** seen = nullptr;
  reference operator*() const { return *at; }
  CountingIterator& operator++() {
    *seen = ++at;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const CountingIterator& o) const { return at == o.at; }
  bool operator!=(const CountingIterator& o) const { return at != o.at; }
};

class Reader {
 public:
  Reader(Sink& sink, Report& report, std::string_view text)
      : sink_(sink), report_(report), text_(text) {}

  void parse() {
    try {
      seen_ = text_.data();
      const CountingIterator first{text_.data(), &seen_};
      const CountingIterator last{text_.data() + text_.size(), &seen_};
      const json rest = json::parse(first, last,
                  [this](int depth, json::parse_event_t event, json& parsed) {
                    return on_event(depth, event, parsed);
                  });
    } catch (const json::parse_error& e) {
      std::string what = e.what();
      const std::size_t dash = what.find(": ");
      if (dash != std::string::npos) what = what.substr(dash + 2);
      const std::size_t at = e.byte > 0 ? e.byte - 1 : 0;
      throw FileError(place_of(text_, at), "JSON is not well formed: " + what);
    }
    if (!format_seen_) throw FileError(Place::at_line(1), not_ours());
  }

 private:
  static std::string not_ours() {
    return std::string("not a korven-export JSON file (it has no \"format\": \"") +
           json_keys::kFormatName + "\")";
  }

  bool on_event(int depth, json::parse_event_t event, json& parsed) {
    using E = json::parse_event_t;
    if (depth == 0 && event == E::object_start) {
      root_object_ = true;
    } else if (depth == 0 && event != E::object_end && !root_object_) {
      throw FileError(Place::at_line(1), not_ours());
    }
    if (depth == 1 && event == E::key) {
      key_ = parsed.get<std::string>();
      if (key_ != "format" && key_ != "version" && !format_seen_) {
        throw FileError(Place::at_line(1), not_ours());
      }
      return true;
    }
    if (depth == 1 && event == E::value) {
      if (key_ == "format") {
        if (!parsed.is_string() || parsed.get<std::string>() != json_keys::kFormatName) {
          throw FileError(Place::at_line(1), not_ours());
        }
        format_seen_ = true;
      } else if (key_ == "version") {
        if (!parsed.is_number_integer() || parsed.get<long>() < 1) {
          throw FileError(Place::at_line(1), "\"version\" is not a version number");
        }
        if (parsed.get<long>() > json_keys::kVersion) {
          throw FileError(Place::at_line(1), "the file is of a later version (" + parsed.dump() +
                                                 ") than this korven-import reads (" +
                                                 std::to_string(json_keys::kVersion) + ")");
        }
      }
      return false;
    }
    if (depth == 2 && event == E::value && lookup_table()) {
      ++lookups_;
      const Place p = Place::at_entry(lookups_);
      if (!parsed.is_string()) throw FileError(p, "an entry of \"" + key_ + "\" is not a text");
      sink_.lookup(*lookup_table(), parsed.get<std::string>(), p);
      return false;
    }
    if (depth == 2 && event == E::object_end && key_ == "titles") {
      ++titles_;
      title(parsed);
      if (titles_ % 256 == 0) sink_.progress(static_cast<std::size_t>(seen_ - text_.data()), text_.size());
      return false;
    }
    return true;
  }

  std::optional<Lookup> lookup_table() const {
    if (key_ == "artists") return Lookup::Artist;
    if (key_ == "categories") return Lookup::Category;
    if (key_ == "media") return Lookup::Media;
    return std::nullopt;
  }

  static std::string text(const json& o, const char* key, const Place& p) {
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return {};
    if (!it->is_string()) throw FileError(p, std::string("\"") + key + "\" is not a text");
    return it->get<std::string>();
  }
  static long number(const json& o, const char* key, long lo, long hi, const Place& p) {
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return 0;
    if (!it->is_number_integer()) throw FileError(p, std::string("\"") + key + "\" is not a whole number");
    const auto n = it->get<long long>();
    if (n < lo || n > hi) {
      throw FileError(p, std::string("\"") + key + "\" " + std::to_string(n) + " is out of range (" +
                             std::to_string(lo) + " to " + std::to_string(hi) + ")");
    }
    return static_cast<long>(n);
  }

  static std::vector<std::string> texts(const json& o, const char* key, const Place& p) {
    std::vector<std::string> v;
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return v;
    if (!it->is_array()) throw FileError(p, std::string("\"") + key + "\" is not a list");
    for (const json& x : *it) {
      if (!x.is_string()) throw FileError(p, std::string("an entry of \"") + key + "\" is not a text");
      v.push_back(x.get<std::string>());
    }
    return v;
  }

  // The details as the export writes them: the stored values, taken as they are.
  static void details(const json& o, const Place& p, InDetails& d) {
    if (!o.is_object()) throw FileError(p, "\"details\" is not an object");
    d.label = text(o, "label", p);
    d.catalog_nos = texts(o, "catalog_nos", p);
    d.barcode = text(o, "barcode", p);
    d.released = text(o, "released", p);
    d.country = text(o, "country", p);
    d.format = text(o, "format", p);
    d.discs = static_cast<int>(number(o, "discs", 0, 255, p));
    d.media_cond = text(o, "media_cond", p);
    d.sleeve_cond = text(o, "sleeve_cond", p);
    d.rating = static_cast<int>(number(o, "rating", 0, 5, p));
    d.added = text(o, "added", p);
    d.bought = text(o, "bought", p);
    const std::string price = text(o, "price", p);
    const auto hundredths = price_value(price);
    if (!hundredths) throw FileError(p, "\"price\" \"" + price + "\" is no price (\"12.50\")");
    d.price = *hundredths;
    d.currency = text(o, "currency", p);
    d.where_bought = text(o, "where_bought", p);
    d.location = text(o, "location", p);
    d.tags = texts(o, "tags", p);
    d.discogs_id = text(o, "discogs_id", p);
    d.mb_id = text(o, "mb_id", p);
    d.full_title = text(o, "full_title", p);
    d.full_artist = text(o, "full_artist", p);
  }

  void title(const json& o) {
    const Place p = Place::at_entry(titles_);
    if (!o.is_object()) throw FileError(p, "a title is not an object");
    InTitle t;
    t.place = p;
    if (o.contains("title_no")) t.title_no = static_cast<int32_t>(number(o, "title_no", 1, 2147483647, p));
    t.title = text(o, "title", p);
    t.artist = text(o, "artist", p);
    t.category = text(o, "category", p);
    t.media = text(o, "media", p);
    if (o.contains("tape_source")) t.tape_source = text(o, "tape_source", p);
    t.noise_red = text(o, "noise_red", p);
    if (o.contains("total_length")) {
      t.total_length = read_time_value(text(o, "total_length", p), "total_length", p, report_);
    }
    t.copyright = static_cast<int16_t>(number(o, "copyright", -32768, 32767, p));
    t.ref_no = text(o, "ref_no", p);
    t.comment = text(o, "comment", p);
    if (auto d = o.find("details"); d != o.end() && !d->is_null()) details(*d, p, t.details);
    if (auto loans = o.find("loans"); loans != o.end() && !loans->is_null()) {
      if (!loans->is_array()) throw FileError(p, "\"loans\" is not a list");
      for (const json& l : *loans) {
        if (!l.is_object()) throw FileError(p, "a loan is not an object");
        InLoan& loan = t.loans.emplace_back();
        loan.place = p;
        loan.borrower = text(l, "borrower", p);
        loan.lent = text(l, "lent", p);
        loan.due = text(l, "due", p);
        loan.returned = text(l, "returned", p);
      }
    }
    if (auto songs = o.find("songs"); songs != o.end() && !songs->is_null()) {
      if (!songs->is_array()) throw FileError(p, "\"songs\" is not a list");
      std::size_t n = 0;
      for (const json& s : *songs) {
        const Place sp = Place::at_entry(titles_, ++n);
        if (!s.is_object()) throw FileError(sp, "a song is not an object");
        InSong& song = t.songs.emplace_back();
        song.place = sp;
        if (s.contains("cut_no")) song.cut_no = static_cast<int>(number(s, "cut_no", 1, 99, sp));
        song.song_title = text(s, "song_title", sp);
        song.author = text(s, "author", sp);
        song.length =
            read_song_length(text(s, "length", sp), "length", sp, report_, Seconds::AsWritten);
        song.counter = static_cast<int32_t>(number(s, "counter", -99999, 99999, sp));
        song.disc = static_cast<int>(number(s, "disc", 0, 255, sp));
        song.song_artist = text(s, "song_artist", sp);
        song.full_title = text(s, "song_full_title", sp);
      }
    }
    sink_.title(t);
  }

  Sink& sink_;
  Report& report_;
  std::string_view text_;
  const char* seen_ = nullptr;
  std::string key_;
  bool root_object_ = false;
  bool format_seen_ = false;
  std::size_t titles_ = 0;
  std::size_t lookups_ = 0;
};

}  // namespace

void read_json(std::string_view bytes, Sink& sink, Report& report, ReadInfo& info) {
  info.format = Format::Json;
  Text text = decode(bytes, true);
  info.encoding = text.encoding;
  Reader(sink, report, text.view).parse();
}

}  // namespace kv::exchange
