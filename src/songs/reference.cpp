// The rules that keep references between the files intact.
#include <initializer_list>
#include <vector>

#include "data/records.hpp"
#include "engine/session.hpp"
#include "songs/songs.hpp"

namespace kv::songs {

using namespace data;

void KVCUT_RI() {
  CUT.TITLE_NO = TIT.TITLE_NO;
  const int32_t title_no = TIT.TITLE_NO;
  KVCUT.clear(Fill::Lowest);
  CUT.TITLE_NO = title_no;
  KVCUT.set_at(CUT.TITLE_NO_KEY);
  KVCUT.stream();
  while (!KVCUT.at_end()) {
    KVCUT.next();
    if (KVCUT.error_code() != 0) break;
    if (CUT.TITLE_NO != title_no) {
      CUT.TITLE_NO = title_no;
      break;
    }
    KVCUT.remove();
    if (KVCUT.error_code() != 0) break;  // the caller's unit then takes the delete back
  }
  KVCUT.flush();
}

namespace {

// Whether any title's field is the entry, compared as the entry's key compares (letter
// case folded), so that a value the key accepted as the entry counts as its use.
// Restores the title that was current before.
template <class Field, class Value>
void in_use(Field TitleRecord::*field, const Value& value) {
  const int32_t saved = KVTITLE.pointer();
  KVTITLE.clear(Fill::Lowest);
  KVTITLE.set_record_order();
  while (!KVTITLE.at_end()) {
    KVTITLE.next();
    if (KVTITLE.error_code() != 0) break;
    if (same_key((TIT.*field).str(), value.str())) {
      GLO.ACTION = action::Done;
      break;
    }
  }
  KVTITLE.get(saved);
  if (KVTITLE.error_code() != 0) KVTITLE.clear(Fill::Lowest);
}

}  // namespace

void KVART_RD() { in_use(&TitleRecord::ARTIST, ART.ARTIST); }
void KVCAT_RD() { in_use(&TitleRecord::CATEGORY, CAT.CATEGORY); }
void KVMEDIA_RD() { in_use(&TitleRecord::MEDIA, MED.MEDIA); }

namespace {

// Keeps the current title, its place in KVTITLE (which a form's rewrite relies on) and the
// buffer as the caller left it, over a run of reads and writes of other titles.
class KeepCurrentTitle {
 public:
  ~KeepCurrentTitle() {
    KVTITLE.get(recno_);
    TIT = held_;
  }

 private:
  int32_t recno_ = KVTITLE.pointer();
  TitleRecord held_ = TIT;
};

std::string read_failure() { return "Error: " + KVTITLE.error_text() + " Reading KVTITLE"; }

// The titles whose field names the value, read along a key that begins with the field.
template <int N>
std::vector<int32_t> uses_along(KeyId key, Str<N> TitleRecord::*field, std::string_view value,
                                Renamed& r) {
  std::vector<int32_t> uses;
  KVTITLE.clear(Fill::Lowest);
  TIT.*field = value;
  KVTITLE.set_at(key);
  while (!KVTITLE.at_end()) {
    KVTITLE.next();
    if (KVTITLE.error_code() == RECORD_NOT_AVAILABLE) break;
    if (KVTITLE.error_code() != 0) {
      r.error = read_failure();
      break;
    }
    if (!same_key((TIT.*field).str(), value)) break;
    uses.push_back(KVTITLE.pointer());
  }
  return uses;
}

// The titles where any of the fields names the value, in record order (no key leads there).
template <int N>
std::vector<int32_t> uses_in_order(std::initializer_list<Str<N> TitleRecord::*> fields,
                                   std::string_view value, Renamed& r) {
  std::vector<int32_t> uses;
  KVTITLE.clear(Fill::Lowest);
  KVTITLE.set_record_order();
  while (!KVTITLE.at_end()) {
    KVTITLE.next();
    if (KVTITLE.error_code() == RECORD_NOT_AVAILABLE) break;
    if (KVTITLE.error_code() != 0) {
      r.error = read_failure();
      break;
    }
    for (auto field : fields) {
      if (same_key((TIT.*field).str(), value)) {
        uses.push_back(KVTITLE.pointer());
        break;
      }
    }
  }
  return uses;
}

// Rewrites the titles found: every one of the fields that names `from` takes `to`. The
// record numbers are gathered first, as the rewrites move the titles along the keys.
template <int N>
void rewrite(const std::vector<int32_t>& uses, std::initializer_list<Str<N> TitleRecord::*> fields,
             std::string_view from, std::string_view to, Renamed& r) {
  for (const int32_t recno : uses) {
    if (!r.error.empty()) return;
    KVTITLE.get(recno);
    if (KVTITLE.error_code() != 0) {
      r.error = read_failure();
      return;
    }
    for (auto field : fields)
      if (same_key((TIT.*field).str(), from)) TIT.*field = to;
    KVTITLE.put();
    if (KVTITLE.error_code() != 0) {
      r.error = "Error: " + KVTITLE.error_text() + " Changing KVTITLE";
      return;
    }
    ++r.titles;
  }
}

}  // namespace

Renamed rename_artist(std::string_view from, std::string_view to) {
  Renamed r;
  const KeepCurrentTitle keep;
  const auto uses = uses_along(TitleRecord::ARTIST_KEY, &TitleRecord::ARTIST, from, r);
  rewrite(uses, {&TitleRecord::ARTIST}, from, to, r);
  return r;
}

Renamed rename_category(std::string_view from, std::string_view to) {
  Renamed r;
  const KeepCurrentTitle keep;
  const auto uses = uses_along(TitleRecord::CAT_KEY, &TitleRecord::CATEGORY, from, r);
  rewrite(uses, {&TitleRecord::CATEGORY}, from, to, r);
  return r;
}

Renamed rename_media(std::string_view from, std::string_view to) {
  Renamed r;
  const KeepCurrentTitle keep;
  const auto uses = uses_in_order({&TitleRecord::MEDIA, &TitleRecord::TAPE_SOURCE}, from, r);
  rewrite(uses, {&TitleRecord::MEDIA, &TitleRecord::TAPE_SOURCE}, from, to, r);
  return r;
}

}  // namespace kv::songs
