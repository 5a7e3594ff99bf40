// The rules that keep references between the files intact.
#include <initializer_list>
#include <vector>

#include "songs/songs.hpp"

namespace kv::songs {

using namespace data;

Status delete_songs(Catalogue& cat, int32_t title_no) {
  CutRecord song = cleared<CutRecord>(Fill::Lowest);
  song.TITLE_NO = title_no;
  cat.songs.set_at(CutRecord::TITLE_NO_KEY, song);
  if (const Status s = cat.songs.stream(); !s.ok()) return s;
  Status failure;
  while (!cat.songs.at_end()) {
    if (!cat.songs.next(song).ok() || song.TITLE_NO != title_no) break;
    failure = cat.songs.remove();
    if (!failure.ok()) break;  // the caller's unit then takes the delete back
  }
  const Status flushed = cat.songs.flush();
  return failure.ok() ? flushed : failure;
}

namespace {

// Deletes every record of file whose title number is title_no, along key (which begins
// with the title number).
template <class R>
Status delete_of_title(File<R>& file, KeyId key, int32_t title_no) {
  R rec = cleared<R>(Fill::Lowest);
  rec.TITLE_NO = title_no;
  file.set_at(key, rec);
  Status failure;
  while (!file.at_end()) {
    const Status read = file.next(rec);
    if (read.code() == RECORD_NOT_AVAILABLE) break;
    if (!read.ok()) return read;
    if (rec.TITLE_NO != title_no) break;
    failure = file.remove();
    if (!failure.ok()) break;
  }
  return failure;
}

}  // namespace

Status delete_title_records(Catalogue& cat, int32_t title_no) {
  if (Status s = delete_songs(cat, title_no); !s.ok()) return s;
  if (Status s = delete_of_title(cat.song_details, SongDetailRecord::TITLE_NO_KEY, title_no); !s.ok())
    return s;
  if (Status s = delete_of_title(cat.details, DetailRecord::TITLE_NO_KEY, title_no); !s.ok()) return s;
  if (Status s = delete_of_title(cat.loans, LoanRecord::TITLE_NO_KEY, title_no); !s.ok()) return s;
  return delete_of_title(cat.plans, TapePlanRecord::TITLE_NO_KEY, title_no);
}

Status move_song_details(Catalogue& cat, int32_t title_no, int from, int to) {
  if (from == to) return Status();
  SongDetailRecord d;
  d.TITLE_NO = title_no;
  d.CUT_NO = static_cast<uint8_t>(from);
  const Status found = cat.song_details.get(SongDetailRecord::TITLE_NO_KEY, d);
  if (found.code() == RECORD_NOT_FOUND) return Status();
  if (!found.ok()) return found;
  const int32_t recno = cat.song_details.pointer();
  if (to == 0) return cat.song_details.remove(recno);
  d.CUT_NO = static_cast<uint8_t>(to);
  return cat.song_details.put(recno, d);
}

Status copy_release_details(Catalogue& cat, int32_t from_no, int32_t to_no) {
  DetailRecord d;
  d.TITLE_NO = from_no;
  const Status found = cat.details.get(DetailRecord::TITLE_NO_KEY, d);
  if (!found.ok() && found.code() != RECORD_NOT_FOUND) return found;
  if (found.ok()) {
    DetailRecord copy;
    copy.TITLE_NO = to_no;
    copy.LABEL = d.LABEL.str();
    copy.CATALOG_NOS = d.CATALOG_NOS.str();
    copy.BARCODE = d.BARCODE.str();
    copy.RELEASED = d.RELEASED.str();
    copy.COUNTRY = d.COUNTRY.str();
    copy.FORMAT = d.FORMAT.str();
    copy.DISCS = d.DISCS;
    copy.DISCOGS_ID = d.DISCOGS_ID.str();
    copy.MB_ID = d.MB_ID.str();
    copy.FULL_TITLE = d.FULL_TITLE.str();
    copy.FULL_ARTIST = d.FULL_ARTIST.str();
    if (Status s = cat.details.add(copy); !s.ok()) return s;
  }
  // The songs' details, gathered first: the adds go along the same key.
  std::vector<SongDetailRecord> songs;
  SongDetailRecord song = cleared<SongDetailRecord>(Fill::Lowest);
  song.TITLE_NO = from_no;
  cat.song_details.set_at(SongDetailRecord::TITLE_NO_KEY, song);
  for (;;) {
    const Status read = cat.song_details.next(song);
    if (read.code() == RECORD_NOT_AVAILABLE) break;
    if (!read.ok()) return read;
    if (song.TITLE_NO != from_no) break;
    songs.push_back(song);
  }
  for (SongDetailRecord& s : songs) {
    s.TITLE_NO = to_no;
    if (Status added = cat.song_details.add(s); !added.ok()) return added;
  }
  return Status();
}

namespace {

// Whether any title's field is the entry, compared as the entry's key compares (letter
// case folded), so that a value the key accepted as the entry counts as its use.
template <class Field>
bool in_use(Catalogue& cat, Field TitleRecord::*field, std::string_view value) {
  TitleRecord title;
  cat.titles.set_record_order();
  while (!cat.titles.at_end()) {
    if (!cat.titles.next(title).ok()) break;
    if (same_key((title.*field).str(), value)) return true;
  }
  return false;
}

}  // namespace

bool artist_in_use(Catalogue& cat, std::string_view v) { return in_use(cat, &TitleRecord::ARTIST, v); }
bool category_in_use(Catalogue& cat, std::string_view v) {
  return in_use(cat, &TitleRecord::CATEGORY, v);
}
bool medium_in_use(Catalogue& cat, std::string_view v) { return in_use(cat, &TitleRecord::MEDIA, v); }

namespace {

std::string read_failure(const Status& s) { return "Error: " + s.text() + " Reading KVTITLE"; }

// The titles whose field names the value, read along a key that begins with the field.
template <int N>
std::vector<int32_t> uses_along(Catalogue& cat, KeyId key, Str<N> TitleRecord::*field,
                                std::string_view value, Renamed& r) {
  std::vector<int32_t> uses;
  TitleRecord title = cleared<TitleRecord>(Fill::Lowest);
  title.*field = value;
  cat.titles.set_at(key, title);
  while (!cat.titles.at_end()) {
    const Status s = cat.titles.next(title);
    if (s.code() == RECORD_NOT_AVAILABLE) break;
    if (!s.ok()) {
      r.error = read_failure(s);
      break;
    }
    if (!same_key((title.*field).str(), value)) break;
    uses.push_back(cat.titles.pointer());
  }
  return uses;
}

// The titles where any of the fields names the value, in record order (no key leads there).
template <int N>
std::vector<int32_t> uses_in_order(Catalogue& cat,
                                   std::initializer_list<Str<N> TitleRecord::*> fields,
                                   std::string_view value, Renamed& r) {
  std::vector<int32_t> uses;
  TitleRecord title;
  cat.titles.set_record_order();
  while (!cat.titles.at_end()) {
    const Status s = cat.titles.next(title);
    if (s.code() == RECORD_NOT_AVAILABLE) break;
    if (!s.ok()) {
      r.error = read_failure(s);
      break;
    }
    for (auto field : fields) {
      if (same_key((title.*field).str(), value)) {
        uses.push_back(cat.titles.pointer());
        break;
      }
    }
  }
  return uses;
}

// Rewrites the titles found: every one of the fields that names `from` takes `to`. The
// record numbers are gathered first, as the rewrites move the titles along the keys.
template <int N>
void rewrite(Catalogue& cat, const std::vector<int32_t>& uses,
             std::initializer_list<Str<N> TitleRecord::*> fields, std::string_view from,
             std::string_view to, Renamed& r) {
  for (const int32_t recno : uses) {
    if (!r.error.empty()) return;
    TitleRecord title;
    if (const Status s = cat.titles.get(recno, title); !s.ok()) {
      r.error = read_failure(s);
      return;
    }
    for (auto field : fields)
      if (same_key((title.*field).str(), from)) title.*field = to;
    if (const Status s = cat.titles.put(title); !s.ok()) {
      r.error = "Error: " + s.text() + " Changing KVTITLE";
      return;
    }
    ++r.titles;
  }
}

}  // namespace

Renamed rename_artist(Catalogue& cat, std::string_view from, std::string_view to) {
  Renamed r;
  const auto uses = uses_along(cat, TitleRecord::ARTIST_KEY, &TitleRecord::ARTIST, from, r);
  rewrite(cat, uses, {&TitleRecord::ARTIST}, from, to, r);
  return r;
}

Renamed rename_category(Catalogue& cat, std::string_view from, std::string_view to) {
  Renamed r;
  const auto uses = uses_along(cat, TitleRecord::CAT_KEY, &TitleRecord::CATEGORY, from, r);
  rewrite(cat, uses, {&TitleRecord::CATEGORY}, from, to, r);
  return r;
}

Renamed rename_media(Catalogue& cat, std::string_view from, std::string_view to) {
  Renamed r;
  const auto uses =
      uses_in_order(cat, {&TitleRecord::MEDIA, &TitleRecord::TAPE_SOURCE}, from, r);
  rewrite(cat, uses, {&TitleRecord::MEDIA, &TitleRecord::TAPE_SOURCE}, from, to, r);
  return r;
}

}  // namespace kv::songs
