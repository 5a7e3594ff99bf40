#include "app/demo_catalogue.hpp"

#include <fstream>
#include <map>
#include <vector>

#include "base/nfc.hpp"
#include "data/records.hpp"

namespace kv::app {

using namespace data;

namespace {

// One CSV record: fields separated by commas, quoted fields may hold commas and "".
std::vector<std::string> split_csv(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}

// Adds value to a lookup table unless the table holds it already.
template <class R, class S>
void add_lookup(File<R>& file, S& field, const std::string& value) {
  file.clear();
  field = value;
  file.get(KeyId{0});
  if (file.error_code() != 0) file.add();
}

}  // namespace

std::string import_tracks(const std::string& csv_path) {
  std::ifstream in(csv_path);
  if (!in) return "cannot read " + csv_path;
  std::string line;
  std::getline(in, line);  // header
  struct Album {
    TitleRecord title;
    std::vector<CutRecord> songs;
  };
  std::map<long, Album> albums;
  while (std::getline(in, line)) {
    const auto f = split_csv(base::nfc(line));  // stored text is in normal form C
    if (f.size() < 8) continue;
    const long id = std::stol(f[0]);
    Album& a = albums[id];
    if (a.songs.empty()) {
      a.title.TITLE = f[1];
      a.title.TITLE_NO = static_cast<int32_t>(id);
      a.title.ARTIST = f[2];
      a.title.CATEGORY = f[3];
      a.title.MEDIA = "CD";
      a.title.TAPE_SOURCE = "CD";
      a.title.NOISE_RED = "None";
    }
    CutRecord s;
    s.TITLE_NO = static_cast<int32_t>(id);
    s.CUT_NO = static_cast<uint8_t>(std::min(99L, std::stol(f[4])));
    s.SONG_TITLE = f[5];
    s.AUTHOR = f[6];
    const long seconds = std::stol(f[7]) / 1000;
    s.LENGTH = static_cast<int32_t>(std::min(99L, seconds / 60) * 100 + seconds % 60);
    a.songs.push_back(s);
  }
  KVTITLE.stream();
  KVCUT.stream();
  for (auto& [id, a] : albums) {
    long total = 0;
    for (const auto& s : a.songs) total += (s.LENGTH / 100) * 60 + s.LENGTH % 100;
    a.title.TOTAL_LENGTH = static_cast<int32_t>(total * 100 + 1);
    TIT = a.title;
    KVTITLE.add();
    for (const auto& s : a.songs) {
      CUT = s;
      KVCUT.add();
    }
    add_lookup(KVART, ART.ARTIST, a.title.ARTIST.str());
    add_lookup(KVCAT, CAT.CATEGORY, a.title.CATEGORY.str());
  }
  add_lookup(KVMEDIA, MED.MEDIA, "CD");
  add_lookup(KVMEDIA, MED.MEDIA, "CASSETTE");
  add_lookup(KVMEDIA, MED.MEDIA, "Vinyl");
  KVCUT.flush();
  KVTITLE.flush();
  return "";
}

}  // namespace kv::app
