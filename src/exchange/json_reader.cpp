// korven-export's JSON, read title by title: each title object is handed on and dropped
// as soon as it is complete, so a large catalogue never sits in memory as a whole.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <iterator>
#include <unordered_set>
#include <vector>

#include "base/shown.hpp"
#include "exchange/detail_values.hpp"
#include "exchange/formats.hpp"
#include "exchange/input.hpp"
#include "exchange/json_format.hpp"
#include "exchange/times.hpp"

namespace kv::exchange {

namespace {

using nlohmann::json;

// Where the reading stops on a fault found below the parser: the offset in the text.
struct JsonStop {
  // Counted in bytes of the text, as place_of() takes it. It becomes a line and column only in
  // parse(), because place_of() reads the text again from its start and so may run only when the
  // reading is over.
  std::uint64_t offset;
  std::string message;
};

// The text of a JSON file as the parser gets it, a character at a time, as it is read: a
// string longer than kFieldLimit bytes is cut there (between UTF-8 sequences, never inside
// an escape), and a number or word longer than that stops the reading.
class JsonText {
 public:
  // The first character is fetched at once, so current() and at_end() hold before the parser asks
  // for anything. Reading can therefore already throw FileError here, while Reader is being built
  // and outside the try of parse().
  explicit JsonText(TextSource& source) : source_(source) { advance(); }

  bool at_end() const { return end_; }
  char current() const { return c_; }
  // Moves to the next character pass() lets through, so one call may run over several pieces while
  // it drops the rest of a cut string. i_ starts at 0 in an empty piece_, which makes the first
  // call read. base_ must grow by the old piece's size before piece_ is replaced, or offset()
  // would lose it.
  void advance() {
    for (;;) {
      if (++i_ >= piece_.size()) {
        base_ += piece_.size();
        piece_ = source_.read();
        i_ = 0;
        if (piece_.empty()) {
          end_ = true;
          return;
        }
      }
      if (pass(piece_[i_])) {
        c_ = piece_[i_];
        ++passed_;
        return;
      }
    }
  }
  std::uint64_t offset() const { return base_ + i_; }  // of the current character
  std::uint64_t token_start() const { return token_start_; }
  std::size_t cuts() const { return cuts_; }
  // Falls behind offset() once a string is cut. check() measures with it because skipped
  // characters take no room in the parser.
  std::uint64_t passed() const { return passed_; }  // characters given to the parser

 private:
  static int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;  // the parser reports it
  }

  // Whether c goes to the parser.
  bool pass(char c) {
    if (!in_string_) {
      if (c == '"') {
        in_string_ = true;
        length_ = 0;
        skipping_ = high_ = false;
        token_start_ = offset();
      } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '{' || c == '}' ||
                 c == '[' || c == ']' || c == ',' || c == ':') {
        word_ = 0;
      } else {
        // A cut string is still a string, but a number cut short would be another number, so the
        // reading stops instead. A word of exactly 16384 bytes passes and the next byte throws.
        if (word_ == 0) token_start_ = offset();
        if (++word_ > kFieldLimit) {
          throw JsonStop{token_start_, "a number or word of more than " +
                                           std::to_string(kFieldLimit) + " bytes"};
        }
      }
      return true;
    }
    if (backslash_) {
      backslash_ = false;
      if (c == 'u') {
        hex_left_ = 4;
        hex_ = 0;
      }
      return !skipping_;
    }
    if (hex_left_ > 0) {
      hex_ = hex_ * 16 + hex_value(c);
      if (--hex_left_ == 0) high_ = hex_ >= 0xD800 && hex_ <= 0xDBFF;
      return !skipping_;
    }
    // Tested before the cut, so the closing quote reaches the parser even after skipped text, and
    // a string of exactly kFieldLimit bytes does not count as cut.
    if (c == '"') {
      in_string_ = false;
      return true;
    }
    // The cut waits for a byte that begins a character and for the end of a surrogate pair. A
    // four-byte character starting at length_ 16383 passes whole, so 16387 bytes are kept and the
    // next character starts the skipping. cuts_ grows once per string, as skipping_ stays set
    // until another string opens.
    if (!skipping_ && length_ >= kFieldLimit && (static_cast<unsigned char>(c) & 0xC0) != 0x80 &&
        !high_) {
      skipping_ = true;
      ++cuts_;
    }
    // high_ outlives a backslash because the second half of a pair begins with one; an ordinary
    // character ends the wait.
    if (c == '\\') {
      backslash_ = true;
    } else {
      high_ = false;
    }
    if (skipping_) return false;
    ++length_;
    return true;
  }

  TextSource& source_;
  std::string_view piece_;
  std::size_t i_ = 0;
  std::uint64_t base_ = 0;  // text before piece_
  bool end_ = false;
  char c_ = 0;
  bool in_string_ = false, backslash_ = false, skipping_ = false, high_ = false;
  int hex_left_ = 0;
  unsigned hex_ = 0;
  std::size_t length_ = 0, word_ = 0, cuts_ = 0;
  std::uint64_t token_start_ = 0;
  std::uint64_t passed_ = 0;
};

// The parser's view of JsonText: copies share it; equal to the end when it is at its end.
struct TextIterator {
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = char;
  JsonText* text = nullptr;  // null: the end
  char operator*() const { return text->current(); }
  TextIterator& operator++() {
    text->advance();
    return *this;
  }
  TextIterator operator++(int) {
    TextIterator before = *this;
    ++*this;
    return before;
  }
  bool done() const { return !text || text->at_end(); }
  // Two iterators still running compare equal wherever they stand: the only useful comparison is
  // with the end.
  bool operator==(const TextIterator& o) const { return done() == o.done(); }
  bool operator!=(const TextIterator& o) const { return done() != o.done(); }
};

// Takes the parser's tree apart while it grows. The parser calls on_event() with the number of
// open containers as depth: 0 is the root, 1 its members, 2 the entries of a top-level list, so a
// title ends at depth 2 and its keys come at depth 3. Finished titles and lookup entries go to
// sink_, and returning false makes the parser drop them. The counters and flags are never reset,
// so one Reader reads one text.
class Reader {
 public:
  Reader(Sink& sink, Report& report, TextSource& source)
      : sink_(sink), report_(report), source_(source), text_(source) {}

  void parse() {
    try {
      const TextIterator first{&text_};
      const TextIterator last{};
      // The callback does the work; rest is only what it let stay and is not used. A FileError
      // thrown in the callback already has its place and passes the handlers below.
      const json rest = json::parse(first, last,
                  [this](int depth, json::parse_event_t event, json& parsed) {
                    return on_event(depth, event, parsed);
                  });
    } catch (const json::parse_error& e) {
      // parse_error and out_of_range derive from json::exception, so they must be caught before
      // it. The message opens with the parser's own id and position, which are dropped up to the
      // first colon and space, as the place is worked out anew.
      std::string what = e.what();
      const std::size_t dash = what.find(": ");
      if (dash != std::string::npos) what = what.substr(dash + 2);
      // The parser counts the characters it got; a text cut short hid some of the file's.
      const std::uint64_t got = text_.cuts() == 0 ? e.byte : text_.offset();
      // Both counts are of characters taken, so the last one read lies one lower: a fault at the
      // 5th has offset 4. The test for 0 keeps the unsigned value from wrapping.
      throw FileError(source_.place_of(got > 0 ? got - 1 : 0), "JSON is not well formed: " + base::shown(what, 200));
    } catch (const json::out_of_range& e) {
      // A number no double holds: 1e400.
      throw FileError(source_.place_of(text_.token_start()),
                      "a number out of range (" + base::shown(last_token(e.what()), base::kExcerpt) + ")");
    } catch (const json::exception& e) {
      throw FileError(source_.place_of(text_.offset()), "JSON cannot be read: " + base::shown(e.what(), 200));
    } catch (const JsonStop& stop) {
      throw FileError(source_.place_of(stop.offset), stop.message);
    }
    // Reached by a well-formed object without a plain "format" value, such as {}.
    if (!format_seen_) throw FileError(Place::at_line(1), not_ours());
  }

 private:
  // The token a message of the parser quotes: "... parsing '1e400'".
  static std::string last_token(const std::string& what) {
    const std::size_t open = what.find('\'');
    const std::size_t close = what.rfind('\'');
    if (open == std::string::npos || close <= open) return what;
    return what.substr(open + 1, close - open - 1);
  }

  // A fault at the parser's place, found by the callback.
  [[noreturn]] void stop(const std::string& message) const { throw JsonStop{text_.offset(), message}; }

  // What the callback checks on every event: how deep and how much the parser holds, and
  // that no key of an object repeats.
  void check(int depth, json::parse_event_t event, const json& parsed) {
    using E = json::parse_event_t;
    if (depth > kJsonDepthLimit) {
      stop("values nested more than " + std::to_string(kJsonDepthLimit) + " deep");
    }
    // held_from_ moves on as values are finished or dropped, so the difference bounds what piles
    // up in one title, not the size of the file. It must never be ahead of passed(), since the
    // subtraction is unsigned.
    if (text_.passed() - held_from_ > kJsonTitleLimit) {
      stop("a value of more than " + std::to_string(kJsonTitleLimit / (1024 * 1024)) +
           " MiB (a title is far smaller)");  // the parser would hold it whole
    }
    const auto d = static_cast<std::size_t>(depth);
    if (event == E::object_start) {
      // The keys of an object opened at depth d arrive with depth d + 1: a title opens at 2 and
      // its keys go to keys_[3]. The slot is cleared because the title before used the same one.
      if (keys_.size() < d + 2) keys_.resize(d + 2);
      keys_[d + 1].clear();
    } else if (event == E::key) {
      if (keys_.size() < d + 1) keys_.resize(d + 1);
      const std::string& k = parsed.get_ref<const std::string&>();
      // Without this the parser would keep one of the two values and say nothing. The place given
      // is the start of the key, not the character reached.
      if (!keys_[d].insert(k).second) {
        throw JsonStop{text_.token_start(), "the key \"" + base::shown(k, base::kExcerpt) + "\" repeats in one object"};
      }
      if (keys_[d].size() > kKeysLimit) stop("an object of more than " + std::to_string(kKeysLimit) + " keys");
    }
  }

  static std::string not_ours() {
    return std::string("not a korven-export JSON file (it has no \"format\": \"") +
           json_keys::kFormatName + "\")";
  }

  bool on_event(int depth, json::parse_event_t event, json& parsed) {
    using E = json::parse_event_t;
    check(depth, event, parsed);
    // Comes after check(), so the member just finished has been measured. Starts are left out: a
    // top-level list counts on from its key until it ends or an entry is handed on.
    if (depth <= 1 && event != E::object_start && event != E::array_start) held_from_ = text_.passed();
    if (depth == 0 && event == E::object_start) {
      root_object_ = true;
    } else if (depth == 0 && event != E::object_end && !root_object_) {
      // A root that is a list or a single value is refused at its first event.
      throw FileError(Place::at_line(1), not_ours());
    }
    if (depth == 1 && event == E::key) {
      // key_ stays until the next top-level key and tells events at depth 2 which list they belong
      // to. As "format" must precede every key but "version", a foreign file is refused at its
      // first other key instead of being read through.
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
        // With kVersion 2, versions 1 and 2 pass, 0 and 1.0 are refused here, and 3 is refused
        // below.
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
      // One counter serves all three tables: if 40 artists come first, the first category is entry
      // 41.
      ++lookups_;
      const Place p = Place::at_entry(lookups_);
      if (!parsed.is_string()) throw FileError(p, "an entry of \"" + key_ + "\" is not a text");
      sink_.lookup(*lookup_table(), parsed.get<std::string>(), p);
      report_cuts(p);
      held_from_ = text_.passed();
      return false;
    }
    if (depth == 2 && event == E::object_end && key_ == "titles") {
      ++titles_;
      title(parsed);
      // Starts the measure afresh for the next title. Without it the reading would stop once the
      // titles together passed 1 MiB.
      held_from_ = text_.passed();
      if (titles_ % 256 == 0) sink_.progress(source_.done(), source_.total());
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
  // Missing or null gives 0 without the range test, so callers that must tell absence from 0 ask
  // contains() first. 3.0 is refused, because the parser holds it as a floating-point number. The
  // range is tested before the cast, so nothing is narrowed unnoticed.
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
    // The file holds the price as a text, so a JSON number such as 12.5 is already refused by
    // text(). "12.50" is kept as 1250.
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
    // Left unset when the key is absent, as are tape_source, total_length and a song's cut_no,
    // because none has a meaning of its own in the model.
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
        // n grows before use, so the first song of the seventh title is placed at entry 7, song 1.
        // Loans and details carry the title's place instead.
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
        // The key differs from the one in a title's details, which is "full_title".
        song.full_title = text(s, "song_full_title", sp);
      }
    }
    report_cuts(p);
    sink_.title(t);
  }

  // The texts of the file cut as they were read since the last call, at place p.
  void report_cuts(const Place& p) {
    // cuts() says how many strings were cut but not which, so each call catches up: with 2
    // reported and 5 counted, three are put down to p.
    for (; reported_cuts_ < text_.cuts(); ++reported_cuts_) {
      report_.cut(p, "a text", "of more than " + std::to_string(kFieldLimit) +
                                   " bytes cut there as it was read");
    }
  }

  static constexpr std::size_t kKeysLimit = 1000;

  Sink& sink_;
  Report& report_;
  TextSource& source_;
  // Reads from the same TextSource as source_, so it must not advance once place_of() has moved
  // that source.
  JsonText text_;
  std::uint64_t held_from_ = 0;  // where the value the parser holds began (in characters passed)
  std::vector<std::unordered_set<std::string>> keys_;  // the keys of each open object, by depth
  std::size_t reported_cuts_ = 0;
  std::string key_;
  bool root_object_ = false;
  bool format_seen_ = false;
  std::size_t titles_ = 0;
  std::size_t lookups_ = 0;
};

}  // namespace

void read_json(ByteSource& bytes, Sink& sink, Report& report, ReadInfo& info) {
  // info is filled before the reading, so it holds the format and encoding even when parse()
  // throws. Declaring UTF-8 spares the source a first pass to find its encoding.
  info.format = Format::Json;
  TextSource text(bytes, true);
  info.encoding = text.encoding();
  Reader(sink, report, text).parse();
}

}  // namespace kv::exchange
