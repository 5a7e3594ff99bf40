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
