// The prompts that ask for the one category or medium a report prints, checked against
// its lookup table.
#include "engine/picker.hpp"
#include "engine/prompt.hpp"
#include "reports/reports.hpp"
#include "songs/songs.hpp"

namespace kv::reports {

using namespace data;

namespace {

constexpr ui::Colors kPrompt{15, 4};  // white on red

// What differs between the two prompts.
template <int N, class R>
struct GroupPrompt {
  // Columns count from 1 within the window. The label must end before first_col: "Category:" at 5
  // fills 5 to 13, and first_col is 14.
  int cols;
  const char* title;
  int title_col;
  const char* label;
  int label_col;
  int first_col;  // the invisible first field; the entry starts two columns right of it
  // Pointers to members let one description name its table and key field without a catalogue or
  // record at hand; select_group applies them to cat. The N of key_field must equal the field's
  // own length, or the code does not compile.
  File<R> Catalogue::*file;
  Str<N> R::*key_field;
  KeyId key;
  songs::Picked<R> (*pick)(Catalogue&, const R&);
};

// The value last checked: found in the table or picked from its list; blank when none was.
template <int N, class R>
std::string select_group(Catalogue& cat, const GroupPrompt<N, R>& p) {
  // Two strings on purpose: entry follows the typing, while result changes just when a check
  // succeeds, so unchecked text is never returned.
  Str<N> entry;
  std::string result;
  engine::Prompt d;
  d.screen.rows = 7;
  d.screen.cols = p.cols;
  d.screen.colors = kPrompt;
  d.screen.add(ui::frame(1, 1, 7, p.cols))
      .add(ui::tee(3, 1, p.cols, ui::Line::Double))
      .add(ui::text(2, p.title_col, p.title))
      .add(ui::text(5, p.label_col, p.label));
  d.first = ui::invisible(5, p.first_col);
  d.fields = {{ui::entry(5, p.first_col + 2, N, ui::bind_text(entry)),
               [&](const engine::Turn& t) {
                 // Adapts the description's pick function to lookup, passing on the picked entry
                 // and dropping the rest of the result.
                 const auto pick = [&](const R& near) { return p.pick(cat, near).entry; };
                 if (engine::lookup(t.window, t.field, entry, cat.*p.file, p.key_field, p.key,
                                    pick)) {
                   result = entry.str();
                 }
               }}};
  // Sits just past the entry: for a category the field starts at 16 and takes 20 columns, so this
  // is 36; for a medium it is 15 + 10 = 25.
  d.last = ui::invisible(5, p.first_col + 2 + N);
  // The way the prompt ended is not looked at; a value that passed its check is returned even if
  // the user then left.
  engine::run_prompt(std::move(d));
  return result;
}

}  // namespace

// An empty string means that no category was chosen, and callers must test for it before using the
// value as a key.
std::string choose_category(Catalogue& cat) {
  return select_group(cat, GroupPrompt<20, CategoryRecord>{.cols = 39,
                                                          .title = "Select Category",
                                                          .title_col = 13,
                                                          .label = "Category:",
                                                          .label_col = 5,
                                                          .first_col = 14,
                                                          .file = &Catalogue::categories,
                                                          .key_field = &CategoryRecord::CATEGORY,
                                                          .key = CategoryRecord::CATEGORY_KEY,
                                                          .pick = songs::pick_category});
}

// Follows the same rule as choose_category: empty when no medium was found or picked.
std::string choose_medium(Catalogue& cat) {
  return select_group(cat, GroupPrompt<10, MediaRecord>{.cols = 30,
                                                       .title = "Select Media",
                                                       .title_col = 10,
                                                       .label = "Media:",
                                                       .label_col = 7,
                                                       .first_col = 13,
                                                       .file = &Catalogue::media,
                                                       .key_field = &MediaRecord::MEDIA,
                                                       .key = MediaRecord::MEDIA_KEY,
                                                       .pick = songs::pick_medium});
}

}  // namespace kv::reports
