// SEL_CAT and SEL_MEDIA: the prompts that ask for the one category or medium a report
// prints, checked against its lookup table.
#include "data/records.hpp"
#include "engine/lookup.hpp"
#include "engine/turn.hpp"
#include "songs/songs.hpp"
#include "titles/titles.hpp"
#include "ui/keys.hpp"

namespace kv::titles {

using engine::lookup;
using namespace data;
namespace k = ui::key;

namespace {

constexpr ui::Colors kPrompt{15, 4};  // white on red

// What differs between the two prompts.
template <int N, class R, int M>
struct GroupPrompt {
  int cols;
  const char* title;
  int title_col;
  const char* label;
  int label_col;
  int first_col;  // the invisible first field; the entry starts two columns right of it
  Str<N>& entry;
  File<R>& file;
  Str<M>& key_field;
  KeyId key;
  void (*picker)();
  Str<M>& result;
};

enum Field { kFirst = 1, kEntry = 2, kLast = 3 };

template <int N, class R, int M>
ui::WindowSpec prompt_screen(const GroupPrompt<N, R, M>& p) {
  ui::WindowSpec s;
  s.rows = 7;
  s.cols = p.cols;
  s.colors = kPrompt;
  s.add(ui::frame(1, 1, 7, p.cols))
      .add(ui::tee(3, 1, p.cols, ui::Line::Double))
      .add(ui::text(2, p.title_col, p.title))
      .add(ui::text(5, p.label_col, p.label))
      .add(ui::invisible(5, p.first_col))
      .add(ui::entry(5, p.first_col + 2, N, ui::bind_text(p.entry)))
      .add(ui::invisible(5, p.first_col + 2 + N));
  return s;
}

template <int N, class R, int M>
void select_group(const GroupPrompt<N, R, M>& p) {
  int validated = 0;
  p.entry = "";
  ui::Window w(prompt_screen(p));
  w.cursor_off();
  w.display();
  for (;;) {
    const int key = engine::accept_turn(w);
    if (key != 0) validated = 0;
    if (key == k::CtrlEsc) return;
    if (key == k::CtrlEnter) continue;
    switch (w.field()) {
      case kFirst:
        if (key == k::Esc) return;
        break;
      case kEntry:
        if (key == k::Esc || key == k::Up) break;  // going back checks nothing
        if (lookup(w, kEntry, p.entry, p.file, p.key_field, p.key, p.picker)) {
          p.result = p.entry.str();
        }
        break;
      case kLast:
        if (engine::checked_all(w, kEntry, validated)) {
          GLO.ACTION = action::Done;
          return;
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace

void SEL_CAT() {
  select_group(GroupPrompt<20, CategoryRecord, 20>{
      39, "Select Category", 13, "Category:", 5, 14, GLO.ONE_CATEGORY, KVCAT, CAT.CATEGORY,
      CAT.CATEGORY_KEY, songs::LIST_CAT, TIT.CATEGORY});
}

void SEL_MEDIA() {
  select_group(GroupPrompt<10, MediaRecord, 10>{30, "Select Media", 10, "Media:", 7, 13,
                                                GLO.ONE_MEDIA, KVMEDIA, MED.MEDIA, MED.MEDIA_KEY,
                                                songs::LIST_MEDIA, TIT.MEDIA});
}

}  // namespace kv::titles
