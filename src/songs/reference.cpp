// The rules that keep references between the files intact.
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

}  // namespace kv::songs
