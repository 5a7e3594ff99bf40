/*
 * Turns CSV rows into title, song and lookup records. The rows are first grouped by album in
 * memory, so a malformed CSV is reported before any record is added. Then each title is added
 * ahead of its songs, followed by its artist and category where the lookup tables lack them. The
 * title and song files are put into streaming before the first add and flushed after the last, and
 * a failure of either step becomes the returned message.
 */
#include "app/demo_catalogue.hpp"

#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "base/csv.hpp"
#include "base/nfc.hpp"
#include "data/catalogue.hpp"

namespace kv::app {

using namespace data;

namespace {

// Adds value to a lookup table unless the table holds it already.
template <class R, class S>
void add_lookup(File<R>& file, S R::*field, const std::string& value) {
  R entry;
  entry.*field = value;
  if (!file.get(KeyId{0}, entry).ok()) (void)file.add(entry);
}

}  // namespace

std::string import_tracks(Catalogue& cat, const std::string& csv_path) {
  std::ifstream in(csv_path, std::ios::binary);
  if (!in) return "cannot read " + csv_path;
  std::ostringstream whole;
  whole << in.rdbuf();
  const std::string text = base::nfc(whole.str());  // stored text is in normal form C
  base::CsvReader reader(text);
  std::vector<std::string> f;
  reader.next(f);  // header
  struct Album {
    TitleRecord title;
    std::vector<CutRecord> songs;
  };
  // Grouping by id lets an album's rows stand apart in the CSV; the map also yields albums in
  // ascending id order.
  std::map<long, Album> albums;
  while (reader.next(f)) {
    if (f.size() < 8) continue;
    const long id = std::stol(f[0]);
    Album& a = albums[id];
    // An album's first row alone supplies its title fields.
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
    // Minutes and seconds as decimal MMSS, minutes capped at 99: 215000 ms is 215 s, stored as
    // 335.
    s.LENGTH = static_cast<int32_t>(std::min(99L, seconds / 60) * 100 + seconds % 60);
    a.songs.push_back(s);
  }
  if (reader.error()) {
    return csv_path + ":" + std::to_string(reader.error()->line) + ":" +
           std::to_string(reader.error()->column) + ": " + reader.error()->message;
  }
  if (const Status s = cat.titles.stream(); !s.ok()) return s.text();
  if (const Status s = cat.songs.stream(); !s.ok()) return s.text();
  for (auto& [id, a] : albums) {
    long total = 0;
    for (const auto& s : a.songs) total += (s.LENGTH / 100) * 60 + s.LENGTH % 100;
    // Hundredths of a second plus one, from the capped song lengths: 215 s gives 21501.
    a.title.TOTAL_LENGTH = static_cast<int32_t>(total * 100 + 1);
    (void)cat.titles.add(a.title);
    for (const auto& s : a.songs) {
      (void)cat.songs.add(s);
    }
    add_lookup(cat.artists, &ArtistRecord::ARTIST, a.title.ARTIST.str());
    add_lookup(cat.categories, &CategoryRecord::CATEGORY, a.title.CATEGORY.str());
  }
  add_lookup(cat.media, &MediaRecord::MEDIA, "CD");
  add_lookup(cat.media, &MediaRecord::MEDIA, "CASSETTE");
  add_lookup(cat.media, &MediaRecord::MEDIA, "Vinyl");
  if (const Status s = cat.songs.flush(); !s.ok()) return "writing KVCUT: " + s.text();
  if (const Status s = cat.titles.flush(); !s.ok()) return "writing KVTITLE: " + s.text();
  return "";
}

}  // namespace kv::app
