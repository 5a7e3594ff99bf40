// SEL_CAT and SEL_MEDIA: the prompts that ask for the one category or medium a report
// prints, checked against its lookup table.
#include "data/records.hpp"
#include "engine/picker.hpp"
#include "engine/prompt.hpp"
#include "songs/songs.hpp"
#include "titles/titles.hpp"

namespace kv::titles {

using namespace data;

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
  void (*list)();
  // Takes the choice once the table has accepted it; both prompts below point it at a field of
  // TIT.
  Str<M>& result;
};

// The check below holds p by reference. The prompt runs to its end inside this function, so the
// caller's temporary outlives it.
template <int N, class R, int M>
void select_group(const GroupPrompt<N, R, M>& p) {
  // Starts blank, so an earlier choice in GLO is not offered again; it is gone even if the user
  // leaves the prompt.
  p.entry = "";
  engine::Prompt d;
  d.screen.rows = 7;
  d.screen.cols = p.cols;
  d.screen.colors = kPrompt;
  d.screen.add(ui::frame(1, 1, 7, p.cols))
      .add(ui::tee(3, 1, p.cols, ui::Line::Double))
      .add(ui::text(2, p.title_col, p.title))
      .add(ui::text(5, p.label_col, p.label));
  d.first = ui::invisible(5, p.first_col);
  d.fields = {{ui::entry(5, p.first_col + 2, N, ui::bind_text(p.entry)),
               [&p](const engine::Turn& t) {
                 // Only a value that lookup accepts, found in the table or picked from p.list,
                 // reaches result; until then result keeps what it held.
                 if (engine::lookup(t.window, t.field, p.entry, p.file, p.key_field, p.key,
                                    p.list)) {
                   p.result = p.entry.str();
                 }
               }}};
  d.last = ui::invisible(5, p.first_col + 2 + N);
  // Leaving early does not touch GLO.ACTION here, so a caller can tell the outcomes apart only if
  // it held something other than Done before.
  if (engine::run_prompt(std::move(d)) == engine::PromptEnd::Finished) GLO.ACTION = action::Done;
}

}  // namespace

void SEL_CAT() {
  // N is the entry's width and M that of the table's key and of the result. The label fills
  // columns 5 to 13, the hidden field stands at 14, the entry covers 16 to 35 and the last field
  // is at 36.
  select_group(GroupPrompt<20, CategoryRecord, 20>{.cols = 39,
                                                   .title = "Select Category",
                                                   .title_col = 13,
                                                   .label = "Category:",
                                                   .label_col = 5,
                                                   .first_col = 14,
                                                   .entry = GLO.ONE_CATEGORY,
                                                   .file = KVCAT,
                                                   .key_field = CAT.CATEGORY,
                                                   .key = CAT.CATEGORY_KEY,
                                                   .list = songs::LIST_CAT,
                                                   .result = TIT.CATEGORY});
}

void SEL_MEDIA() {
  // The same layout with 10 characters: label 7 to 12, hidden field 13, entry 15 to 24, last field
  // 25.
  select_group(GroupPrompt<10, MediaRecord, 10>{.cols = 30,
                                                .title = "Select Media",
                                                .title_col = 10,
                                                .label = "Media:",
                                                .label_col = 7,
                                                .first_col = 13,
                                                .entry = GLO.ONE_MEDIA,
                                                .file = KVMEDIA,
                                                .key_field = MED.MEDIA,
                                                .key = MED.MEDIA_KEY,
                                                .list = songs::LIST_MEDIA,
                                                .result = TIT.MEDIA});
}

}  // namespace kv::titles
