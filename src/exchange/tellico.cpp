// Tellico's XML, bare or zipped in a .tc file: the entries of a music collection.
#include <expat.h>
#include <zip.h>

#include <unistd.h>

#include <exception>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <vector>

#include "base/shown.hpp"
#include "data/text.hpp"
#include "exchange/detail_values.hpp"
#include "exchange/formats.hpp"
#include "exchange/input.hpp"
#include "exchange/times.hpp"

namespace kv::exchange {

namespace {

constexpr int kMusicCollection = 4;
// no_xinclude() compares the xmlns attributes with this by hand, as the parser runs without
// namespace processing.
constexpr std::string_view kXInclude = "http://www.w3.org/2001/XInclude";
// The most expat may hold of one token it has not finished (a tag with its attributes, a
// comment): text between tags is handed on as it comes and is not bounded by this.
constexpr int kTokenLimit = 1 << 20;

std::string_view trimmed(std::string_view s) {
  // These four are XML's own white space; a no-break space, for one, stays in the value. The
  // result is a view into s and lives no longer than its text.
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Tellico's media by the names of its music collection.
std::string tellico_media(std::string_view m) {
  // std::less<> lets find() take the string_view without building a string first. Names are
  // matched exactly, so "compact disc" does not become "CD" but passes through as it stands, like
  // a medium that is not in the table.
  static const std::map<std::string, std::string, std::less<>> kMedia = {
      {"Compact Disc", "CD"}, {"Cassette", "CASSETTE"}, {"Vinyl", "Vinyl"}, {"DVD", "DVD"}};
  if (auto it = kMedia.find(m); it != kMedia.end()) return it->second;
  return std::string(m);
}

// The disc of a track table by its plural element: "tracks" is the first, "track2s" the
// second (Tellico names a set's further tables track2, track3, ...); 0 for another field.
int track_table(std::string_view field) {
  // The size is tested first: with at least six bytes, size() - 6 below cannot wrap. "track2s"
  // leaves "2" for the number and "tracks" leaves nothing.
  if (field.size() < 6 || field.substr(0, 5) != "track" || field.back() != 's') return 0;
  const std::string_view n = field.substr(5, field.size() - 6);
  if (n.empty()) return 1;
  int disc = 0;
  for (char c : n) {
    // disc is tested before it is multiplied, so it stays at most 2559 however many digits follow
    // and cannot overflow. "track256s" gets through the loop with 256 and is turned down by the
    // last test.
    if (c < '0' || c > '9' || disc > 255) return 0;
    disc = disc * 10 + (c - '0');
  }
  return disc >= 1 && disc <= 255 ? disc : 0;
}

// Whether child is a value of the plural field: <tracks><track>, <track2s><track2>.
bool value_of(std::string_view child, std::string_view field) {
  // The sizes are compared first, so back() is not called on an empty field. In a track table the
  // child must carry the same number: <track2> belongs to <track2s>, not to <tracks>.
  return field.size() == child.size() + 1 && field.back() == 's' && field.substr(0, child.size()) == child;
}

std::string joined(const std::vector<std::string>& v, const char* sep) {
  std::string s;
  for (const auto& x : v) {
    // An empty string gets no separator of its own: "A", "", "B" with ", " gives "A, B".
    if (x.empty()) continue;
    if (!s.empty()) s += sep;
    s += x;
  }
  return s;
}

// Turns expat's events into calls on the sink. Depth decides what a tag means: 1 the root, 2 the
// collection or the borrowers, 3 an entry or a borrower, 4 a field or a loan, 5 a value, a track
// or a part of a date, 6 a track's column. One entry is gathered at a time and handed over at its
// end tag, so titles read before an error have already reached the sink when it is thrown. The
// sink and the report are held by reference and must outlive the reader.
class Reader {
 public:
  Reader(Sink& sink, Report& report) : sink_(sink), report_(report) {}

  // The XML in pieces from next(), empty at its end; progress() says how far it is. A
  // parser for UTF-8 whatever the declaration says (the text was converted), or one that
  // follows the declaration.
  void parse(const std::function<std::string_view()>& next,
             const std::function<void()>& progress, bool utf8) {
    // lend() needs the finished stored_, so it runs after the document has ended. An error in the
    // XML leaves by exception, and then no loan is passed on.
    parse_xml(next, progress, utf8);
    lend();
  }

 private:
  // A loan of Tellico's <borrowers>, which follow the collection: it names its entry.
  struct PendingLoan {
    // Kept with the loan because the parser, and with it here(), is gone by the time lend()
    // reports on it.
    Place place;
    std::string entry, borrower, lent, due, note;
  };

  void parse_xml(const std::function<std::string_view()>& next,
                 const std::function<void()>& progress, bool utf8) {
    // Without namespace processing: Tellico writes no prefixes, but a user field's name
    // may hold a colon ("nr.:s"), which is a well-formed name and no prefix of a namespace.
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> p(
        XML_ParserCreate(utf8 ? "UTF-8" : nullptr), &XML_ParserFree);
    if (!p) throw FileError(Place{}, "out of memory");
    // Borrowed from p, which frees the parser when this method is left, by an exception too.
    parser_ = p.get();
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &Reader::on_start, &Reader::on_end);
    XML_SetCharacterDataHandler(parser_, &Reader::on_text);
    // Nothing outside the file is read: an entity that would be is refused, and so is one
    // that is not defined (a declaration outside the file could have).
    XML_SetExternalEntityRefHandler(parser_, &Reader::on_external_entity);
    XML_SetSkippedEntityHandler(parser_, &Reader::on_skipped_entity);
    for (;;) {
      const std::string_view piece = next();
      // The empty piece is still passed to expat, with the last flag set: this is how expat learns
      // that the text is over and can object to elements left open.
      const bool last = piece.empty();
      const auto status = XML_Parse(parser_, piece.data(), static_cast<int>(piece.size()), last);
      // Looked at before the status: a callback that failed has stopped the parser, and expat's
      // own message would then speak of an aborted parse instead of the real cause.
      if (failure_) std::rethrow_exception(failure_);
      if (status != XML_STATUS_OK) {
        throw FileError(
            Place::at_line(XML_GetCurrentLineNumber(parser_),
                           static_cast<std::size_t>(XML_GetCurrentColumnNumber(parser_)) + 1),
            std::string("XML is not well formed: ") + XML_ErrorString(XML_GetErrorCode(parser_)));
      }
      int offset = 0, held = 0;
      // Tested after each piece, so an unfinished token is caught while it grows and not after it
      // has been gathered whole.
      if (XML_GetInputContext(parser_, &offset, &held) && held > kTokenLimit) {
        throw FileError(here(), "a tag or comment of more than " +
                                    std::to_string(kTokenLimit / (1024 * 1024)) + " MiB");
      }
      progress();
      if (last) break;
    }
    if (!root_seen_) throw FileError(Place::at_line(1), "no <tellico> element");
  }

  // The loans, to the titles their entries were stored as.
  void lend() {
    for (PendingLoan& p : loans_) {
      const std::string what = "loan to " + p.borrower + " (entry " + p.entry + ")";
      // A loan names its entry by id, and stored_ turns that into the title number the sink gave
      // back. An unknown id and a number of 0 are told apart so that the report can give the
      // reason.
      const auto it = stored_.find(p.entry);
      if (it == stored_.end()) {
        report_.left_out(p.place, what + " not imported: the collection has no such entry");
        continue;
      }
      if (it->second == 0) {
        report_.left_out(p.place, what + " not imported: its title was not imported");
        continue;
      }
      InLoan l;
      l.place = p.place;
      l.borrower = p.borrower;
      take_date(p.lent, "loanDate", p.place, report_, l.lent);
      take_date(p.due, "dueDate", p.place, report_, l.due);
      if (!p.note.empty()) {
        // The loan passed on has no room for the note, so its text goes into the report; the loan
        // itself is still made.
        report_.left_out(p.place, "the note of the " + what + " is not imported: " + p.note);
      }
      sink_.loan(it->second, l);
    }
  }

  // The line of the event expat is working on, so this may be called only while the parser lives.
  Place here() const { return Place::at_line(XML_GetCurrentLineNumber(parser_)); }

  static void on_start(void* self, const char* name, const char** attrs) {
    auto* r = static_cast<Reader*>(self);
    r->guarded([&] { r->start(name, attrs); });
  }
  static void on_end(void* self, const char* name) {
    auto* r = static_cast<Reader*>(self);
    r->guarded([&] { r->end(name); });
  }
  static void on_text(void* self, const char* s, int len) {
    auto* r = static_cast<Reader*>(self);
    // Text outside a value is dropped here, such as the line breaks between two fields. After a
    // cut, the rest of the value is ignored until take_text() has reported it.
    if (!r->collecting_ || r->text_cut_) return;
    std::string& t = r->text_;
    const auto n = static_cast<std::size_t>(len);
    // text_ does not grow past kFieldLimit, so the subtraction cannot wrap. Expat may deliver one
    // value in several calls, hence the appending.
    if (n <= kFieldLimit - t.size()) {
      t.append(s, n);
      return;
    }
    // A value longer than any field: cut as it is read, between UTF-8 sequences.
    t.append(s, kFieldLimit - t.size());
    while (!t.empty() && (static_cast<unsigned char>(t.back()) & 0xC0) == 0x80) t.pop_back();
    // The loop above took the continuation bytes off the end; this takes the lead byte they
    // belonged to. A multi-byte character at the end goes even if it was whole, but no half of one
    // stays.
    if (!t.empty() && (static_cast<unsigned char>(t.back()) & 0x80)) t.pop_back();
    r->text_cut_ = true;
  }
  static int on_external_entity(XML_Parser parser, const XML_Char* context, const XML_Char*,
                                const XML_Char* system_id, const XML_Char*) {
    auto* r = static_cast<Reader*>(XML_GetUserData(parser));
    const std::string name = context ? context : "";
    r->refuse("an external entity" + (name.empty() ? std::string() : " &" + base::shown(name, base::kExcerpt) + ";") +
              " (" + base::shown(system_id ? system_id : "", base::kExcerpt) +
              "): nothing outside the file is read");
    // This status is 0, which tells expat that the entity failed. refuse() has already kept the
    // message that parse_xml() throws.
    return XML_STATUS_ERROR;
  }
  static void on_skipped_entity(void* self, const XML_Char* name, int parameter) {
    auto* r = static_cast<Reader*>(self);
    r->refuse(std::string("an entity that is not defined in the file: ") + (parameter ? "%" : "&") +
              base::shown(name, base::kExcerpt) + ";");
  }
  // Called from inside expat like the functions under guarded(), so it keeps its exception for
  // parse_xml() instead of throwing it.
  void refuse(const std::string& message) {
    if (failure_) return;
    failure_ = std::make_exception_ptr(FileError(
        Place::at_line(XML_GetCurrentLineNumber(parser_),
                       static_cast<std::size_t>(XML_GetCurrentColumnNumber(parser_)) + 1),
        message));
    XML_StopParser(parser_, XML_FALSE);
  }

  // Expat is C code, and an exception must not unwind through its frames. What f throws is
  // therefore caught here, kept in failure_ and thrown again by parse_xml() once XML_Parse() has
  // returned.
  template <class F>
  void guarded(F&& f) {
    // Expat may still make a callback after XML_StopParser(), such as the end of an empty element.
    // It must not work on half-built state or replace the first failure.
    if (failure_) return;
    try {
      f();
    } catch (...) {
      failure_ = std::current_exception();
      XML_StopParser(parser_, XML_FALSE);
    }
  }

  static std::string attribute(const char** attrs, std::string_view name) {
    // Expat's list runs name, value, name, value and ends with a null pointer. A missing attribute
    // gives the same "" as an empty one.
    for (const char** a = attrs; *a; a += 2) {
      if (std::string_view(a[0]) == name) return a[1];
    }
    return "";
  }

  // An XInclude asks for another file: refused, as nothing outside the file is read.
  void no_xinclude(std::string_view name, const char** attrs) {
    // The xmlns attributes are read before the name is judged, since an element may bind the very
    // prefix it uses. A binding stays for the rest of the document, not just inside its element;
    // the empty prefix stands for a default namespace.
    for (const char** a = attrs; *a; a += 2) {
      const std::string_view attr = a[0];
      if (attr.substr(0, 6) == "xmlns:" && a[1] == kXInclude) xinclude_.emplace(attr.substr(6));
      if (attr == "xmlns" && a[1] == kXInclude) xinclude_.emplace("");
    }
    const std::size_t colon = name.rfind(':');
    const std::string prefix(colon == std::string_view::npos ? "" : name.substr(0, colon));
    const std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
    // The prefix "xi" is refused even when nothing binds it. A plain <include> passes unless a
    // default xmlns has named XInclude, so a user field of that name does not stop the import.
    if (local == "include" && (prefix == "xi" || xinclude_.count(prefix))) {
      const std::string href = attribute(attrs, "href");
      throw FileError(here(), "an XInclude of " + base::shown(href, base::kExcerpt) +
                                  ": nothing outside the file is read");
    }
  }

  void start(std::string_view name, const char** attrs) {
    // Counted up before anything else. end() reads the depth before it counts down, so both see
    // the same number for one element.
    ++depth_;
    no_xinclude(name, attrs);
    if (depth_ == 2 && name == "borrowers") {
      in_borrowers_ = true;
      return;
    }
    if (in_borrowers_) {
      if (depth_ == 3 && name == "borrower") {
        borrower_ = attribute(attrs, "name");
      } else if (depth_ == 4 && name == "loan") {
        loans_.push_back({here(), attribute(attrs, "entryRef"), borrower_,
                          attribute(attrs, "loanDate"), attribute(attrs, "dueDate"), ""});
        begin_text();  // a note of the loan
      }
      return;
    }
    if (depth_ == 1) {
      if (name != "tellico") {
        throw FileError(here(), "not a Tellico file: the root element is <" + base::shown(name, base::kExcerpt) + ">");
      }
      root_seen_ = true;
      return;
    }
    if (depth_ == 2 && name == "collection") {
      int type = 0;
      for (const char** a = attrs; *a; a += 2) {
        // A missing type leaves 0, and atoi() gives 0 for text that is no number, so both are
        // refused below.
        if (std::string_view(a[0]) == "type") type = std::atoi(a[1]);
      }
      if (type != kMusicCollection) {
        throw FileError(here(), "the collection is not a music collection (type " +
                                    std::to_string(type) + "; music is type 4)");
      }
      in_collection_ = true;
      return;
    }
    if (!in_collection_) return;
    if (depth_ == 3 && name == "entry") {
      // The lists below must be emptied along with the new InTitle, or the artists, genres and
      // labels of the entry before would go to this one.
      entry_.emplace();
      entry_->place = here();
      entry_id_ = attribute(attrs, "id");
      artists_.clear();
      genres_.clear();
      labels_.clear();
      date_.clear();
      return;
    }
    if (!entry_) return;
    if (depth_ == 4) {
      field_ = name;
      // Taken at the start tag: by the time the value is complete the parser is at the end tag,
      // which may be many lines further down.
      field_line_ = here();
      // Begun for any field, as its text may stand directly in it. When a child element ends,
      // take_text() switches collecting off again, and by that end() tells the two forms apart.
      begin_text();
    } else if (depth_ == 5 && track_table(field_) > 0 && value_of(name, field_)) {
      columns_.clear();
      track_line_ = here();
      begin_text();
    } else if (depth_ == 5) {
      begin_text();  // one value of a plural field: <artists><artist>
    } else if (depth_ == 6 && track_table(field_) > 0 && name == "column") {
      begin_text();
    }
  }

  void end(std::string_view name) {
    const int d = depth_--;
    if (in_borrowers_) {
      if (d == 2) in_borrowers_ = false;
      if (d == 4 && !loans_.empty()) loans_.back().note = std::string(trimmed(take_text()));
      return;
    }
    if (d == 2 && name == "collection") in_collection_ = false;
    if (!entry_) return;
    if (d == 3) {
      finish_entry();
      return;
    }
    if (d == 6 && track_table(field_) > 0) {
      // An empty column is kept as "", because add_track() goes by position: title, artist,
      // length.
      columns_.emplace_back(trimmed(take_text()));
      collecting_ = true;  // back inside <track>
      text_.clear();
    } else if (d == 5 && track_table(field_) > 0) {
      // Old syntax: "title::artist::length" in the element itself.
      std::string own(trimmed(take_text()));
      // Once columns have been read, the element's own text is ignored.
      if (columns_.empty() && !own.empty()) {
        // "Song::Band::3:45" gives three columns, as the single colon in the length is no
        // separator. Text without "::" becomes one column, the title.
        for (std::size_t at = 0;;) {
          const std::size_t sep = own.find("::", at);
          columns_.emplace_back(own.substr(at, sep == std::string::npos ? sep : sep - at));
          if (sep == std::string::npos) break;
          at = sep + 2;
        }
      }
      add_track(track_table(field_));
    } else if (d == 5 && !value_of(name, field_) && (name == "year" || name == "month" || name == "day")) {
      // A part of a date field: <pur_date><year>2012</year><month>10</month>...
      date_[std::string(name)] = std::string(trimmed(take_text()));
    } else if (d == 5) {
      value(std::string(trimmed(take_text())), field_line_);
    } else if (d == 4) {
      // Still collecting means that no child element has ended in this field, so the text is its
      // own, as in <title>X</title>. After children, the blanks between them are not mistaken for
      // a value.
      if (collecting_) {
        value(std::string(trimmed(take_text())), field_line_);
      } else if (!date_.empty()) {
        // A single digit gets a leading zero: 2012, 10 and 5 become "2012-10-05".
        auto part = [&](const char* p) { return date_[p].size() == 1 ? "0" + date_[p] : date_[p]; };
        value(date_["year"] + "-" + part("month") + "-" + part("day"), field_line_);
        date_.clear();
      }
      collecting_ = false;
      field_.clear();
    }
  }

  // Drops what was gathered before, such as the blanks between a field's tag and its first child.
  void begin_text() {
    text_.clear();
    text_cut_ = false;
    collecting_ = true;
  }
  std::string take_text() {
    collecting_ = false;
    if (text_cut_) {
      report_.cut(here(), "a value", "of more than " + std::to_string(kFieldLimit) +
                                         " bytes cut there as it was read");
      text_cut_ = false;
    }
    // The moved-from text_ must be cleared before it is used again; begin_text() and the return
    // into a <track> both do so.
    return std::move(text_);
  }

  // A value of the current field (a plural field gives one per child).
  void value(std::string v, const Place& where) {
    InTitle& t = *entry_;
    // A field that matches none of these names is passed over without a notice. entry_ is set
    // here, since end() returns early when there is no entry.
    if (field_ == "title") {
      t.title = std::move(v);
    } else if (field_ == "artist" || field_ == "artists") {
      if (!v.empty()) artists_.push_back(std::move(v));
    } else if (field_ == "genre" || field_ == "genres") {
      if (!v.empty()) genres_.push_back(std::move(v));
    } else if (field_ == "medium") {
      t.media = tellico_media(v);
    } else if (field_ == "year" || field_ == "years") {
      // 0 means that no year has been found yet: the first value that gives one is kept, and later
      // values are not even read.
      if (t.copyright == 0) t.copyright = read_year(v, "year", where, report_);
    } else if (field_ == "comments" || field_ == "comment") {
      t.comment = std::move(v);
    } else if (field_ == "label" || field_ == "labels") {
      if (!v.empty()) labels_.push_back(std::move(v));
    } else if (field_ == "rating") {
      take_rating(v, "rating", where, report_, t.details.rating);
    } else if (field_ == "pur_date") {
      take_date(v, "purchase date", where, report_, t.details.bought);
    } else if (field_ == "pur_price") {
      take_price(v, "purchase price", where, report_, t.details.price, t.details.currency);
    } else if (field_ == "keyword" || field_ == "keywords") {
      if (!v.empty()) t.details.tags.push_back(std::move(v));
    }
  }

  void add_track(int disc) {
    // A <track> without text still adds a song, so those after it keep their places in the list.
    // Missing columns leave the song's fields as they were made.
    InSong& s = entry_->songs.emplace_back();
    s.place = track_line_;
    s.disc = disc;
    if (!columns_.empty()) s.song_title = columns_[0];
    if (columns_.size() > 1) s.author = columns_[1];
    // A length that is no time throws FileError with the track's line, which ends the import
    // through guarded().
    if (columns_.size() > 2) s.length = read_song_length(columns_[2], "length", track_line_, report_);
  }

  void finish_entry() {
    InTitle& t = *entry_;
    t.artist = joined(artists_, ", ");
    if (!genres_.empty()) t.category = genres_.front();
    if (genres_.size() > 1) {
      ++report_.summary.fields_cut;
      report_.note(t.place, "genres after the first are not imported: " +
                                joined(std::vector<std::string>(genres_.begin() + 1, genres_.end()), ", "));
    }
    t.details.label = joined(labels_, ", ");
    // A title of one track table says nothing of discs; a track's artist other than the
    // title's is the song's own (it is the author too, as it always was).
    bool discs = false;
    // This needs a pass of its own, as a later song may be the one that shows there are several
    // discs. Songs from <tracks> and <track2s> keep 1 and 2; with <tracks> alone they go to 0.
    for (const InSong& s : t.songs) discs = discs || s.disc > 1;
    for (InSong& s : t.songs) {
      if (!discs) s.disc = 0;
      // The comparison is with the joined artists, so t.artist must be set before this loop.
      if (!s.author.empty() && !data::same_key(s.author, t.artist)) s.song_artist = s.author;
    }
    t.noise_red = "None";
    // lend() looks here for the number, and takes 0 to mean that the title was not imported. A
    // second entry with the same id replaces the number of the first.
    stored_[entry_id_] = sink_.title(t);
    // With entry_ empty, start() and end() ignore the tags up to the next <entry>.
    entry_.reset();
  }

  Sink& sink_;
  Report& report_;
  XML_Parser parser_ = nullptr;
  std::set<std::string> xinclude_;  // the prefixes bound to XInclude's namespace
  std::exception_ptr failure_;
  int depth_ = 0;
  bool root_seen_ = false;
  bool in_collection_ = false;
  std::optional<InTitle> entry_;
  std::string field_;
  Place field_line_, track_line_;
  std::vector<std::string> artists_, genres_, labels_, columns_;
  std::map<std::string, std::string> date_;  // the parts of a date field
  std::string entry_id_;
  std::map<std::string, int32_t> stored_;  // entry id -> the title number it is stored under
  bool in_borrowers_ = false;
  std::string borrower_;
  std::vector<PendingLoan> loans_;
  std::string text_;
  bool text_cut_ = false;
  bool collecting_ = false;
};

// The tellico.xml of a zip file, read as it is expanded: never more than the size it
// claims, nor more than kUnzippedLimit.
class ZippedXml : public ByteSource {
 public:
  explicit ZippedXml(int fd) {
    // libzip takes over the descriptor it opens, so it gets a copy and the caller's fd stays open.
    // If opening fails, the copy is still ours and is closed below.
    const int own = ::dup(fd);
    int code = 0;
    zip_t* z = own >= 0 ? zip_fdopen(own, ZIP_RDONLY, &code) : nullptr;
    if (!z) {
      if (own >= 0) ::close(own);
      zip_error_t err;
      zip_error_init_with_code(&err, code);
      const std::string why = zip_error_strerror(&err);
      zip_error_fini(&err);
      throw FileError(Place{}, "not a readable zip file (" + why + ")");
    }
    archive_.reset(z);
    const zip_int64_t index = zip_name_locate(z, "tellico.xml", 0);
    if (index < 0) throw FileError(Place{}, "the zip file holds no tellico.xml");
    index_ = static_cast<zip_uint64_t>(index);
    zip_stat_t st;
    // Without a stated size read() would have nothing to measure the expansion against, so such an
    // entry is refused.
    if (zip_stat_index(z, index_, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
      throw FileError(Place{}, "tellico.xml cannot be read from the zip file");
    }
    size_ = st.size;
    if (size_ > kUnzippedLimit) {
      throw FileError(Place{}, "tellico.xml in the zip file claims " + std::to_string(size_) +
                                   " bytes, more than the " +
                                   std::to_string(kUnzippedLimit >> 30) +
                                   " GiB korven-import expands (a damaged file or a zip bomb)");
    }
    rewind();
  }

  std::string_view read() override {
    // The view returned points into buffer_ and is good until the next read().
    buffer_.resize(kPiece);
    const zip_int64_t n = zip_fread(file_.get(), buffer_.data(), buffer_.size());
    if (n < 0) throw FileError(Place{}, "tellico.xml in the zip file is damaged");
    read_ += static_cast<std::uint64_t>(n);
    // Tested before the piece is handed on, so the parser gets no byte beyond the claimed size.
    if (read_ > size_) {
      throw FileError(Place{}, "tellico.xml in the zip file expands to more than the " +
                                   std::to_string(size_) + " bytes it claims (a damaged file or a zip bomb)");
    }
    // An end before the claimed size must throw: the reader would take the empty piece for the
    // proper end of the text.
    if (n == 0 && read_ < size_) throw FileError(Place{}, "tellico.xml in the zip file is damaged");
    return std::string_view(buffer_.data(), static_cast<std::size_t>(n));
  }

  void rewind() override {
    // Opening the entry again is how reading returns to its first byte. The count goes back to 0
    // with it, or a second pass would seem to exceed the size.
    file_.reset(zip_fopen_index(archive_.get(), index_, 0));
    if (!file_) throw FileError(Place{}, "tellico.xml cannot be read from the zip file");
    read_ = 0;
  }

  std::uint64_t size() const override { return size_; }

 private:
  struct Discard {
    // The archive is only read, so it is freed without writing anything back.
    void operator()(zip_t* z) const { zip_discard(z); }
  };
  struct Close {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
  };
  std::unique_ptr<zip_t, Discard> archive_;
  zip_uint64_t index_ = 0;
  // Declared after archive_ and so destroyed before it: the entry is closed while its archive
  // still exists.
  std::unique_ptr<zip_file_t, Close> file_;
  std::uint64_t size_ = 0, read_ = 0;
  std::string buffer_;
};

// Whether the XML declaration names an encoding other than UTF-8.
bool declares_other_encoding(std::string_view xml) {
  if (xml.substr(0, 5) != "<?xml") return false;
  const std::string_view decl = xml.substr(0, xml.find("?>"));
  const std::size_t at = decl.find("encoding");
  if (at == std::string_view::npos) return false;
  std::string name;
  // ++i steps over the opening quote. Letters are made upper case, so "iso-8859-1" is compared as
  // "ISO-8859-1" and gives true, while "utf-8" gives false.
  for (std::size_t i = decl.find_first_of("\"'", at); i != std::string_view::npos && ++i < decl.size();) {
    if (decl[i] == '"' || decl[i] == '\'') break;
    name += static_cast<char>(decl[i] >= 'a' && decl[i] <= 'z' ? decl[i] - 32 : decl[i]);
  }
  return name != "UTF-8" && name != "UTF8";
}

}  // namespace

void read_tellico(InputFile& file, Sink& sink, Report& report, ReadInfo& info) {
  info.format = Format::Tellico;
  std::unique_ptr<ZippedXml> zipped;
  ByteSource* xml = &file;
  // The signature that opens a zip's first file header decides, not the name of the file.
  if (file.head().substr(0, 4) == std::string_view("PK\x03\x04", 4)) {
    zipped = std::make_unique<ZippedXml>(file.fd());
    xml = zipped.get();
    info.detail = "zipped";
  }
  xml->rewind();
  // A look at the encoding only. mark and head are taken from it at once, because the next read
  // may reuse the memory it points to, as ZippedXml does.
  const std::string_view first = xml->read();
  const Encoding mark = marked_encoding(first);
  const std::string head = head_text(first);
  Reader reader(sink, report);
  if (mark == Encoding::Utf8 && declares_other_encoding(head)) {
    // Expat reads the encodings it knows itself.
    xml->rewind();
    std::uint64_t done = 0;
    reader.parse(
        [&] {
          const std::string_view p = xml->read();
          done += p.size();
          return p;
        },
        [&] { sink.progress(done, xml->size()); }, false);
    return;
  }
  TextSource text(*xml, true);  // FileError for invalid UTF-8
  info.encoding = text.encoding();
  // The last argument is true when the text was in another encoding: it arrives here as UTF-8
  // while its declaration may still name the old one, which expat must not follow.
  reader.parse([&] { return text.read(); }, [&] { sink.progress(text.done(), text.total()); },
               text.encoding() != Encoding::Utf8 && text.encoding() != Encoding::Utf8Bom);
}

}  // namespace kv::exchange
