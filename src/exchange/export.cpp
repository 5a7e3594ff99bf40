#include "exchange/export.hpp"

#include <nlohmann/json.hpp>

#include "exchange/catalogue.hpp"
#include "exchange/encoding.hpp"
#include "exchange/json_format.hpp"
#include "exchange/times.hpp"

namespace kv::exchange {

using namespace data;

const std::vector<std::string> kCsvColumns = {
    "title_no", "title",   "artist",    "category",   "media",  "tape_source",
    "noise_red", "total_length", "copyright", "ref_no", "comment", "cut_no",
    "song_title", "author", "length", "counter"};

namespace {

// Every title in title-number order with its songs: one pass along each file's number key.
template <class F>
std::string each_title(Catalogue& cat, F&& f) {
  cat.titles.set(TitleRecord::TITLE_NO_KEY);
  cat.songs.set(CutRecord::TITLE_NO_KEY);
  CutRecord song;
  Status songs_read = cat.songs.next(song);
  std::vector<CutRecord> songs;
  TitleRecord title;
  Status titles_read;
  while ((titles_read = cat.titles.next(title)).ok()) {
    songs.clear();
    // Songs of numbers below this title's belong to no title: passed over.
    while (songs_read.ok() && song.TITLE_NO <= title.TITLE_NO) {
      if (song.TITLE_NO == title.TITLE_NO) songs.push_back(song);
      songs_read = cat.songs.next(song);
    }
    f(title, songs);
  }
  // Past the end of a sequence is 33; anything else is a failed read.
  for (const auto& [file, s] : {std::pair{&cat.titles.name(), titles_read},
                                std::pair{&cat.songs.name(), songs_read}}) {
    if (!s.ok() && s.code() != RECORD_NOT_AVAILABLE) {
      return "Reading " + *file + " - Error: " + s.text();
    }
  }
  return "";
}

template <class R, int N>
std::vector<std::string> lookup_values(File<R>& file, Str<N> R::*field) {
  std::vector<std::string> v;
  file.set(KeyId{0});
  R entry;
  while (file.next(entry).ok()) v.push_back((entry.*field).str());
  return v;
}

class Writer {
 public:
  Writer(std::ostream& out, ExportResult& result) : out_(out), result_(result) {}

 protected:
  // The text as UTF-8: bytes that are not are written as U+FFFD, with a warning.
  void check(const std::string& s, const char* field, int32_t title_no) {
    if (invalid_utf8_at(s) != std::string::npos) {
      result_.warnings.push_back("title number " + std::to_string(title_no) + ": " + field +
                                 " holds bytes that are not UTF-8, written as U+FFFD");
    }
  }
  void check_title(const TitleRecord& t) {
    const std::pair<const char*, const std::string*> fields[] = {
        {"title", &t.TITLE.str()},         {"artist", &t.ARTIST.str()},
        {"category", &t.CATEGORY.str()},   {"media", &t.MEDIA.str()},
        {"tape_source", &t.TAPE_SOURCE.str()}, {"noise_red", &t.NOISE_RED.str()},
        {"ref_no", &t.REF_NO.str()},       {"comment", &t.COMMENT.str()}};
    for (const auto& [name, value] : fields) check(*value, name, t.TITLE_NO);
  }
  void check_songs(const std::vector<CutRecord>& songs, int32_t title_no) {
    for (const CutRecord& s : songs) {
      check(s.SONG_TITLE.str(), "song_title", title_no);
      check(s.AUTHOR.str(), "author", title_no);
    }
  }
  std::ostream& out_;
  ExportResult& result_;
};

class JsonWriter : public Writer {
 public:
  using Writer::Writer;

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

  void title(const TitleRecord& t, const std::vector<CutRecord>& songs) {
    out_ << (first_ ? "\n" : ",\n");
    first_ = false;
    const int32_t n = t.TITLE_NO;
    check_title(t);
    check_songs(songs, n);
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
    out_ << "      \"songs\": [";
    for (std::size_t i = 0; i < songs.size(); ++i) {
      const CutRecord& s = songs[i];
      out_ << (i ? ",\n        " : "\n        ") << "{\"cut_no\": " << int{s.CUT_NO}
           << ", \"song_title\": " << quoted(s.SONG_TITLE.str())
           << ", \"author\": " << quoted(s.AUTHOR.str())
           << ", \"length\": " << quoted(song_length_text(s.LENGTH)) << ", \"counter\": " << s.COUNTER
           << "}";
    }
    out_ << (songs.empty() ? "]" : "\n      ]") << "\n    }";
  }

  void end() { out_ << (first_ ? "]\n}\n" : "\n  ]\n}\n"); }

 private:
  static std::string quoted(const std::string& s) {
    return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  void text(const char* key, const std::string& value) {
    out_ << "      \"" << key << "\": " << quoted(value) << ",\n";
  }
  bool first_ = true;
};

class CsvWriter : public Writer {
 public:
  using Writer::Writer;

  void header() {
    for (std::size_t i = 0; i < kCsvColumns.size(); ++i) out_ << (i ? "," : "") << kCsvColumns[i];
    out_ << "\r\n";
  }

  void title(const TitleRecord& t, const std::vector<CutRecord>& songs) {
    const int32_t n = t.TITLE_NO;
    check_title(t);
    std::string row;
    row += std::to_string(n) + ",";
    row += field(t.TITLE.str()) + "," + field(t.ARTIST.str()) + "," + field(t.CATEGORY.str()) + ",";
    row += field(t.MEDIA.str()) + "," + field(t.TAPE_SOURCE.str()) + "," + field(t.NOISE_RED.str()) + ",";
    row += time_value_text(t.TOTAL_LENGTH) + ",";
    row += (t.COPYRIGHT != 0 ? std::to_string(t.COPYRIGHT) : std::string()) + ",";
    row += field(t.REF_NO.str()) + "," + field(t.COMMENT.str()) + ",";
    if (songs.empty()) {
      out_ << row << ",,,,\r\n";
      return;
    }
    check_songs(songs, n);
    for (const CutRecord& s : songs) {
      out_ << row << int{s.CUT_NO} << "," << field(s.SONG_TITLE.str()) << ","
           << field(s.AUTHOR.str()) << "," << (s.LENGTH != 0 ? song_length_text(s.LENGTH) : "")
           << "," << s.COUNTER << "\r\n";
    }
  }

 private:
  // RFC 4180: quoted when it holds a comma, a quote or a line break; quotes doubled.
  static std::string field(const std::string& s) {
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string q = "\"";
    for (char c : s) {
      if (c == '"') q += '"';
      q += c;
    }
    return q + "\"";
  }
};

}  // namespace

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
    error = each_title(cat, [&](const TitleRecord& t, const std::vector<CutRecord>& songs) {
      w.title(t, songs);
      ++result.titles;
      result.songs += static_cast<long>(songs.size());
    });
    w.end();
  } else {
    CsvWriter w(out, result);
    w.header();
    error = each_title(cat, [&](const TitleRecord& t, const std::vector<CutRecord>& songs) {
      w.title(t, songs);
      ++result.titles;
      result.songs += static_cast<long>(songs.size());
    });
  }
  out.flush();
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
  const auto write_copy = [&] {
    Catalogue cat;
    if (std::string e = open_data_files(cat); !e.empty()) {
      result.error = e;
      return;
    }
    for (Table* t : data_files(cat)) t->cache(KeyId{0}, 0.25);
    result = write_catalogue(cat, format, out);
    close_data_files(cat);
  };
  const std::string copied = in_copy(dir, write_copy, patience);
  if (!copied.empty()) result.error = copied;
  return result;
}

}  // namespace kv::exchange
