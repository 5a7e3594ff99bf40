// Tellico's XML, bare or zipped in a .tc file: the entries of a music collection.
#include <expat.h>
#include <zip.h>

#include <exception>
#include <map>
#include <memory>
#include <vector>

#include "data/text.hpp"
#include "exchange/detail_values.hpp"
#include "exchange/formats.hpp"
#include "exchange/times.hpp"

namespace kv::exchange {

namespace {

constexpr int kMusicCollection = 4;

std::string_view trimmed(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Tellico's media by the names of its music collection.
std::string tellico_media(std::string_view m) {
  static const std::map<std::string, std::string, std::less<>> kMedia = {
      {"Compact Disc", "CD"}, {"Cassette", "CASSETTE"}, {"Vinyl", "Vinyl"}, {"DVD", "DVD"}};
  if (auto it = kMedia.find(m); it != kMedia.end()) return it->second;
  return std::string(m);
}

// The disc of a track table by its plural element: "tracks" is the first, "track2s" the
// second (Tellico names a set's further tables track2, track3, ...); 0 for another field.
int track_table(std::string_view field) {
  if (field.size() < 6 || field.substr(0, 5) != "track" || field.back() != 's') return 0;
  const std::string_view n = field.substr(5, field.size() - 6);
  if (n.empty()) return 1;
  int disc = 0;
  for (char c : n) {
    if (c < '0' || c > '9' || disc > 255) return 0;
    disc = disc * 10 + (c - '0');
  }
  return disc >= 1 && disc <= 255 ? disc : 0;
}

// Whether child is a value of the plural field: <tracks><track>, <track2s><track2>.
bool value_of(std::string_view child, std::string_view field) {
  return field.size() == child.size() + 1 && field.back() == 's' && field.substr(0, child.size()) == child;
}

std::string joined(const std::vector<std::string>& v, const char* sep) {
  std::string s;
  for (const auto& x : v) {
    if (x.empty()) continue;
    if (!s.empty()) s += sep;
    s += x;
  }
  return s;
}

class Reader {
 public:
  Reader(Sink& sink, Report& report, std::size_t total)
      : sink_(sink), report_(report), total_(total) {}

  void parse(std::string_view xml) {
    parse_xml(xml);
    lend();
  }

 private:
  // A loan of Tellico's <borrowers>, which follow the collection: it names its entry.
  struct PendingLoan {
    Place place;
    std::string entry, borrower, lent, due, note;
  };

  void parse_xml(std::string_view xml) {
    // Without namespace processing: Tellico writes no prefixes, but a user field's name
    // may hold a colon ("nr.:s"), which is a well-formed name and no prefix of a namespace.
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> p(XML_ParserCreate(nullptr),
                                                                   &XML_ParserFree);
    if (!p) throw FileError(Place{}, "out of memory");
    parser_ = p.get();
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &Reader::on_start, &Reader::on_end);
    XML_SetCharacterDataHandler(parser_, &Reader::on_text);
    constexpr std::size_t kChunk = 1 << 20;
    for (std::size_t at = 0;; at += kChunk) {
      const std::size_t n = at < xml.size() ? std::min(kChunk, xml.size() - at) : 0;
      const bool last = at + n >= xml.size();
      const auto status = XML_Parse(parser_, xml.data() + at, static_cast<int>(n), last);
      if (failure_) std::rethrow_exception(failure_);
      if (status != XML_STATUS_OK) {
        throw FileError(
            Place::at_line(XML_GetCurrentLineNumber(parser_),
                           static_cast<std::size_t>(XML_GetCurrentColumnNumber(parser_)) + 1),
            std::string("XML is not well formed: ") + XML_ErrorString(XML_GetErrorCode(parser_)));
      }
      sink_.progress(at + n, total_);
      if (last) break;
    }
    if (!root_seen_) throw FileError(Place::at_line(1), "no <tellico> element");
  }

  // The loans, to the titles their entries were stored as.
  void lend() {
    for (PendingLoan& p : loans_) {
      const std::string what = "loan to " + p.borrower + " (entry " + p.entry + ")";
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
        report_.left_out(p.place, "the note of the " + what + " is not imported: " + p.note);
      }
      sink_.loan(it->second, l);
    }
  }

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
    if (r->collecting_) r->text_.append(s, static_cast<std::size_t>(len));
  }

  template <class F>
  void guarded(F&& f) {
    if (failure_) return;
    try {
      f();
    } catch (...) {
      failure_ = std::current_exception();
      XML_StopParser(parser_, XML_FALSE);
    }
  }

  static std::string attribute(const char** attrs, std::string_view name) {
    for (const char** a = attrs; *a; a += 2) {
      if (std::string_view(a[0]) == name) return a[1];
    }
    return "";
  }

  void start(std::string_view name, const char** attrs) {
    ++depth_;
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
        throw FileError(here(), "not a Tellico file: the root element is <" + std::string(name) + ">");
      }
      root_seen_ = true;
      return;
    }
    if (depth_ == 2 && name == "collection") {
      int type = 0;
      for (const char** a = attrs; *a; a += 2) {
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
      field_line_ = here();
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
      columns_.emplace_back(trimmed(take_text()));
      collecting_ = true;  // back inside <track>
      text_.clear();
    } else if (d == 5 && track_table(field_) > 0) {
      // Old syntax: "title::artist::length" in the element itself.
      std::string own(trimmed(take_text()));
      if (columns_.empty() && !own.empty()) {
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
      if (collecting_) {
        value(std::string(trimmed(take_text())), field_line_);
      } else if (!date_.empty()) {
        auto part = [&](const char* p) { return date_[p].size() == 1 ? "0" + date_[p] : date_[p]; };
        value(date_["year"] + "-" + part("month") + "-" + part("day"), field_line_);
        date_.clear();
      }
      collecting_ = false;
      field_.clear();
    }
  }

  void begin_text() {
    text_.clear();
    collecting_ = true;
  }
  std::string take_text() {
    collecting_ = false;
    return std::move(text_);
  }

  // A value of the current field (a plural field gives one per child).
  void value(std::string v, const Place& where) {
    InTitle& t = *entry_;
    if (field_ == "title") {
      t.title = std::move(v);
    } else if (field_ == "artist" || field_ == "artists") {
      if (!v.empty()) artists_.push_back(std::move(v));
    } else if (field_ == "genre" || field_ == "genres") {
      if (!v.empty()) genres_.push_back(std::move(v));
    } else if (field_ == "medium") {
      t.media = tellico_media(v);
    } else if (field_ == "year" || field_ == "years") {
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
    InSong& s = entry_->songs.emplace_back();
    s.place = track_line_;
    s.disc = disc;
    if (!columns_.empty()) s.song_title = columns_[0];
    if (columns_.size() > 1) s.author = columns_[1];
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
    for (const InSong& s : t.songs) discs = discs || s.disc > 1;
    for (InSong& s : t.songs) {
      if (!discs) s.disc = 0;
      if (!s.author.empty() && !data::same_key(s.author, t.artist)) s.song_artist = s.author;
    }
    t.noise_red = "None";
    stored_[entry_id_] = sink_.title(t);
    entry_.reset();
  }

  Sink& sink_;
  Report& report_;
  std::size_t total_;
  XML_Parser parser_ = nullptr;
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
  bool collecting_ = false;
};

std::string unzip_tellico(std::string_view bytes) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
  zip_t* z = src ? zip_open_from_source(src, ZIP_RDONLY, &err) : nullptr;
  if (!z) {
    const std::string why = zip_error_strerror(&err);
    if (src) zip_source_free(src);
    zip_error_fini(&err);
    throw FileError(Place{}, "not a readable zip file (" + why + ")");
  }
  zip_error_fini(&err);
  std::unique_ptr<zip_t, decltype(&zip_discard)> archive(z, &zip_discard);
  const zip_int64_t index = zip_name_locate(z, "tellico.xml", 0);
  if (index < 0) throw FileError(Place{}, "the zip file holds no tellico.xml");
  zip_stat_t st;
  if (zip_stat_index(z, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
    throw FileError(Place{}, "tellico.xml cannot be read from the zip file");
  }
  std::unique_ptr<zip_file_t, decltype(&zip_fclose)> f(zip_fopen_index(z, static_cast<zip_uint64_t>(index), 0),
                                                      &zip_fclose);
  if (!f) throw FileError(Place{}, "tellico.xml cannot be read from the zip file");
  std::string xml(static_cast<std::size_t>(st.size), '\0');
  std::size_t got = 0;
  while (got < xml.size()) {
    const zip_int64_t n = zip_fread(f.get(), xml.data() + got, xml.size() - got);
    if (n <= 0) throw FileError(Place{}, "tellico.xml in the zip file is damaged");
    got += static_cast<std::size_t>(n);
  }
  return xml;
}

// Whether the XML declaration names an encoding other than UTF-8.
bool declares_other_encoding(std::string_view xml) {
  if (xml.substr(0, 5) != "<?xml") return false;
  const std::string_view decl = xml.substr(0, xml.find("?>"));
  const std::size_t at = decl.find("encoding");
  if (at == std::string_view::npos) return false;
  std::string name;
  for (std::size_t i = decl.find_first_of("\"'", at); i != std::string_view::npos && ++i < decl.size();) {
    if (decl[i] == '"' || decl[i] == '\'') break;
    name += static_cast<char>(decl[i] >= 'a' && decl[i] <= 'z' ? decl[i] - 32 : decl[i]);
  }
  return name != "UTF-8" && name != "UTF8";
}

}  // namespace

void read_tellico(std::string_view bytes, Sink& sink, Report& report, ReadInfo& info) {
  info.format = Format::Tellico;
  std::string unzipped;
  if (bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4)) {
    unzipped = unzip_tellico(bytes);
    bytes = unzipped;
    info.detail = "zipped";
  }
  std::string_view xml = bytes;
  if (!declares_other_encoding(xml)) {
    Text text = decode(xml, true);  // FileError for invalid UTF-8
    info.encoding = text.encoding;
  }
  Reader(sink, report, xml.size()).parse(xml);
}

}  // namespace kv::exchange
