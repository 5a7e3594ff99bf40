// Reading and storing the details of titles and songs.
#include <type_traits>

#include "base/calendar.hpp"
#include "details/details.hpp"

namespace kv::details {

using namespace data;

namespace {

// Whether every field of r after the key fields (the first `keys` of them) is blank or 0.
template <class R>
bool blank_after(R r, int keys) {
  bool empty = true;
  int n = 0;
  r.fields([&](const auto& f) {
    if (n++ < keys) return;
    if constexpr (std::is_arithmetic_v<std::decay_t<decltype(f)>>) {
      empty = empty && f == 0;
    } else {
      empty = empty && f.blank();
    }
  });
  return empty;
}

// Stores r over the record of file that holds its key value (probe holds it, found along
// key), adds it when there is none (before_add(r) first), leaves it out (and deletes a
// stored one) when it is blank.
template <class R, class BeforeAdd>
Status store(File<R>& file, KeyId key, R probe, R& r, BeforeAdd before_add) {
  const bool is_blank = blank(r);
  const Status found = file.get(key, probe);
  if (found.ok()) {
    const int32_t recno = file.pointer();
    return is_blank ? file.remove(recno) : file.put(recno, r);
  }
  if (found.code() != RECORD_NOT_FOUND) return found;
  if (is_blank) return Status();
  before_add(r);
  return file.add(r);
}

}  // namespace

DetailRecord details_of(Catalogue& cat, int32_t title_no, bool* found) {
  DetailRecord d = cleared<DetailRecord>();
  d.TITLE_NO = title_no;
  const bool stored = cat.details.get(DetailRecord::TITLE_NO_KEY, d).ok();
  if (!stored) {
    d = cleared<DetailRecord>();
    d.TITLE_NO = title_no;
  }
  if (found) *found = stored;
  return d;
}

bool blank(const DetailRecord& d) {
  return blank_after(d, 1);
}

Status store_details(Catalogue& cat, DetailRecord& d) {
  DetailRecord probe = cleared<DetailRecord>();
  probe.TITLE_NO = d.TITLE_NO;
  // The date the details were first stored, unless the user gave one.
  return store(cat.details, DetailRecord::TITLE_NO_KEY, probe, d, [](DetailRecord& added) {
    if (added.ADDED.blank()) added.ADDED = base::iso_today();
  });
}

SongDetailRecord song_details_of(Catalogue& cat, int32_t title_no, int cut_no, bool* found) {
  SongDetailRecord d = cleared<SongDetailRecord>();
  d.TITLE_NO = title_no;
  d.CUT_NO = static_cast<uint8_t>(cut_no);
  const bool stored = cat.song_details.get(SongDetailRecord::TITLE_NO_KEY, d).ok();
  if (!stored) {
    d = cleared<SongDetailRecord>();
    d.TITLE_NO = title_no;
    d.CUT_NO = static_cast<uint8_t>(cut_no);
  }
  if (found) *found = stored;
  return d;
}

bool blank(const SongDetailRecord& d) {
  return blank_after(d, 2);
}

Status store_song_details(Catalogue& cat, const SongDetailRecord& d) {
  SongDetailRecord probe = cleared<SongDetailRecord>();
  probe.TITLE_NO = d.TITLE_NO;
  probe.CUT_NO = d.CUT_NO;
  SongDetailRecord r = d;
  return store(cat.song_details, SongDetailRecord::TITLE_NO_KEY, probe, r,
               [](SongDetailRecord&) {});
}

}  // namespace kv::details
