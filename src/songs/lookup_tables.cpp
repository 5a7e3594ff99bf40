// The artist, category and medium tables: one family of pick lists and one-field forms.
#include <string>
#include <utility>

#include "engine/browse.hpp"
#include "engine/form.hpp"
#include "songs/songs.hpp"

namespace kv::songs {

using namespace data;
using engine::Browse;
using engine::Form;

namespace {

// Gives three small tables the same pick list and one-field form, written once as templates and
// driven by a Table of constants. A public function names its table; run_list shows the list,
// whose form() opens a LookupForm for an add, change or delete. The form refuses duplicates and
// the deletion of entries in use, and carries a rename over to the titles. The list notes each
// rename, and run_list hands these back with the entry picked, so that a caller can correct values
// it holds itself.
constexpr ui::Colors kList{15, 4};     // white on red
constexpr ui::Colors kShaded{0, 7};    // black on light grey
constexpr ui::Colors kForm{15, 1};     // white on blue
constexpr ui::Colors kLabel{11, 1};    // light cyan on blue
constexpr ui::Colors kMessage{14, 1};  // yellow on blue

// Everything that differs between the three tables.
template <class R, int N>
struct Table {
  // Tags each EntryRenamed, so a caller can tell which table a rename belongs to.
  LookupTable table;
  // Pointers to members: the file within whichever Catalogue is passed, and below it the one text
  // field of the record. They let the same code serve every table.
  File<R> Catalogue::*file;
  KeyId key;
  Str<N> R::*field;
  // Whether a title names the value; asked before a delete.
  bool (*in_use)(Catalogue&, std::string_view);
  Renamed (*rename)(Catalogue&, std::string_view from, std::string_view to);  // the titles follow
  // The list.
  int list_rows, list_cols;
  const char* heading;
  int heading_col;
  int find_col, locator_col;
  int page;
  // The shaded area of the list, both columns included. In the three tables area_top plus page
  // equals list_rows, so the last entry sits just above the bottom border: 6 + 15 = 21 for the
  // artists.
  int area_top, area_left, area_right;
  int entry_col;
  int help_col;
  int memory_col;  // 0: no memory figure
  // The form.
  int form_cols;
  const char* form_heading;
  int form_heading_col;
  int message_col;
  const char* label;
  int label_col, entry_entry_col;
  int end_col;
  int form_help_col, form_memory_col;
};

// Declared ahead because LookupList::form calls it, while its body needs LookupForm, which comes
// later.
template <class R, int N>
engine::Outcome<R> run_form(Catalogue& cat, const Table<R, N>& t, engine::Mode mode,
                            const R& entry, int32_t recno);

// The list of one table. It adds two things to Browse: a new entry is filled in from the value
// looked for, and renames are remembered.
template <class R, int N>
class LookupList : public Browse<R> {
  using Base = Browse<R>;

 public:
  // offered: the value the caller looked for, which an add starts with.
  LookupList(Catalogue& cat, const Table<R, N>& t, const Str<N>& offered)
      : Base(describe(cat, t)), cat_(cat), t_(t), offered_(offered) {}

  // The entries renamed through the list's form, in the order they were written.
  const std::vector<EntryRenamed>& renamed() const { return renamed_; }

 private:
  // Static, with cat and t passed in, because it runs to build the base class, before cat_ and t_
  // are set.
  static typename Base::Description describe(Catalogue& cat, const Table<R, N>& t) {
    typename Base::Description d;
    ui::WindowSpec& s = d.screen =
        ui::boxed({.rows = t.list_rows, .cols = t.list_cols, .colors = kList, .help = "HLP_LIST"});
    // Both edge columns count: 7 to 38 is 32, which leaves one shaded column on either side of a
    // 30-character artist.
    const int width = t.area_right - t.area_left + 1;
    s.add(ui::text(2, t.heading_col, t.heading))
        .add(ui::tee(3, 1, t.list_cols, ui::Line::Double))
        .add(ui::text(4, t.find_col, "Find:"))
        .add(ui::area(t.area_top, t.area_left, t.page, width, kShaded))
        .add(ui::text(t.list_rows, t.help_col, "[ F1 - Help ]"));
    if (t.memory_col != 0) {
      s.add(ui::show(t.list_rows, t.memory_col, 5, [] { return ui::memory_text(5); }))
          .add(ui::text(t.list_rows, t.memory_col + 5, "k"));
    }
    d.file = &(cat.*t.file);
    d.key = t.key;
    d.area = {.row = t.area_top, .col = t.area_left, .rows = t.page, .cols = width};
    d.fields = {.row = t.list_rows, .col = t.list_cols - 1};
    // The member pointer is copied into the function, which therefore does not depend on t.
    d.columns = {{.col = t.entry_col, .width = N, .text = [f = t.field](const R& r) {
                    return (r.*f).str();
                  }}};
    d.locator = engine::Locator{.row = 4, .col = t.locator_col, .limit = N};
    d.locate_value = [f = t.field](R& r, std::string_view v) { r.*f = v; };
    return d;
  }

  // A new entry starts with the value the caller looked for while the table does not hold
  // it (the picker opened because it did not), so that it is not typed twice.
  void fill_new(R& fresh) override {
    // The caller looked for nothing in particular, so the new entry stays empty.
    if (offered_.blank()) return;
    R probe = cleared<R>();
    probe.*t_.field = offered_.str();
    // The value is already in the table, perhaps added a moment ago from this same list; offering
    // it again would only lead to a duplicate.
    if ((cat_.*t_.file).get(t_.key, probe).ok()) return;
    fresh.*t_.field = offered_.str();
  }

  engine::Outcome<R> form(engine::Mode mode, const R& rec, int32_t recno) override {
    const engine::Outcome<R> o = run_form(cat_, t_, mode, rec, recno);
    const std::string from = (rec.*t_.field).str(), to = (o.record.*t_.field).str();
    // Only a completed change with a different text counts. The comparison is exact, so a change
    // of letter case alone is recorded too. Two renames of one entry give two records, A to B and
    // B to C, and have to be applied in that order.
    if (o.done == engine::Done::Changed && to != from) renamed_.push_back({t_.table, from, to});
    return o;
  }

  Catalogue& cat_;
  // A reference: the table must outlive the list, as the constants at the end do.
  const Table<R, N>& t_;
  const Str<N> offered_;
  std::vector<EntryRenamed> renamed_;
};

// The form for one entry. Form runs the dialogue and calls the overrides here: check for a field,
// start_delete before a deletion, after_change with a rewrite, and written to report the result.
template <class R, int N>
class LookupForm : public Form<R> {
  using Base = Form<R>;

 public:
  LookupForm(Catalogue& cat, const Table<R, N>& t, engine::Mode mode, const R& entry,
             int32_t recno)
      : Base(cat.*t.file, mode, entry, recno), cat_(cat), t_(t), old_((entry.*t.field).str()) {
    // Called in the body and not passed to Base, since the description binds the entry to this
    // form's own record and reads t_, which must both exist first.
    this->describe(description());
  }

 private:
  typename Base::Description description() {
    const Table<R, N>& t = t_;
    typename Base::Description d;
    ui::WindowSpec& s = d.screen =
        ui::boxed({.rows = 9, .cols = t.form_cols, .colors = kForm, .help = "HLP_FORM"});
    s.add(ui::text(2, t.form_heading_col, t.form_heading))
        .add(ui::tee(3, 1, t.form_cols, ui::Line::Double))
        .add(this->message_field(5, t.message_col, kMessage))
        .add(ui::text(7, t.label_col, t.label, kLabel))
        .add(ui::text(9, t.form_help_col, "[ F1 - Help ]"))
        .add(ui::show(9, t.form_memory_col, 5, [] { return ui::memory_text(5); }))
        .add(ui::text(9, t.form_memory_col + 5, "k"));
    d.first = ui::invisible(9, t.form_memory_col + 5);
    d.entries = {ui::entry(7, t.entry_entry_col, N, ui::bind_text(this->record().*t.field), true)};
    d.last = ui::invisible(7, t.end_col);
    d.confirm = ui::pause(7, t.end_col);
    return d;
  }

  // Only the entry field is checked. The message is passed to refuse together with the field it
  // concerns.
  void check(int field) override {
    if (field != this->first_entry()) return;
    if (this->duplicate(t_.key)) this->refuse(field, "CREATES DUPLICATE ENTRY");
  }

  // Deleting an entry that a title uses is refused.
  void start_delete() override {
    this->say("Searching...");
    // Drawn at once, so that the message can be seen while in_use searches the titles.
    this->window().display();
    ui::refresh();
    // Asks about old_, the value as stored, which is the one titles would name.
    if (t_.in_use(cat_, old_)) {
      this->refuse_delete("Cannot DELETE; Record in Use");
    } else {
      this->say("Press Enter to Delete");
    }
    this->window().display();
    // Both outcomes end on the confirm field, with the message telling them apart.
    this->window().select(this->confirm_field());
  }

  // A renamed entry takes the titles that name it along, in the same unit as its own
  // rewrite, so that no title is left naming a value no table holds.
  std::string after_change() override {
    // Reset first, so that written() cannot report the count of an earlier attempt when this one
    // changes nothing or fails.
    renamed_ = 0;
    to_ = (this->record().*t_.field).str();
    // Same text, so no title needs changing; the empty string means no error.
    if (to_ == old_) return {};
    const Renamed r = t_.rename(cat_, old_, to_);
    renamed_ = r.titles;
    // The error goes back to Form, which decides about the rewrite; a count alone would not show
    // that the titles could not be changed.
    return r.error;
  }

  // How many titles the rename changed, on the message line until a key is pressed.
  void written() override {
    // An add, or a change that touched no title, passes without a message or a key press.
    if (renamed_ == 0) return;
    // Gives "1 Title Changed" but "3 Titles Changed".
    this->say(std::to_string(renamed_) + (renamed_ == 1 ? " Title Changed" : " Titles Changed"));
    this->window().display();
    this->window().cursor_off();
    ui::ask();
  }

  Catalogue& cat_;
  const Table<R, N>& t_;
  const std::string old_;  // the entry as stored when the form opened
  std::string to_;         // the entry as rewritten
  long long renamed_ = 0;
};

template <class R, int N>
engine::Outcome<R> run_form(Catalogue& cat, const Table<R, N>& t, engine::Mode mode,
                            const R& entry, int32_t recno) {
  LookupForm<R, N> form(cat, t, mode, entry, recno);
  return form.run();
}

// The number in the type is the length of the text field; it also sets the column width, the
// search limit and the entry width, so these cannot drift apart. It must match the record's field,
// or .field does not compile.
const Table<ArtistRecord, 30> kArtists{
    .table = LookupTable::Artists,
    .file = &Catalogue::artists, .key = ArtistRecord::ARTIST_KEY, .field = &ArtistRecord::ARTIST,
    .in_use = artist_in_use, .rename = rename_artist,
    .list_rows = 21, .list_cols = 44, .heading = "Artists", .heading_col = 20,
    .find_col = 5, .locator_col = 12, .page = 15,
    .area_top = 6, .area_left = 7, .area_right = 38, .entry_col = 8,
    .help_col = 17, .memory_col = 37,
    .form_cols = 47, .form_heading = "Artist", .form_heading_col = 22, .message_col = 10,
    .label = "Artist:", .label_col = 5, .entry_entry_col = 14, .end_col = 44,
    .form_help_col = 18, .form_memory_col = 40};

const Table<CategoryRecord, 20> kCategories{
    .table = LookupTable::Categories,
    .file = &Catalogue::categories, .key = CategoryRecord::CATEGORY_KEY,
    .field = &CategoryRecord::CATEGORY, .in_use = category_in_use, .rename = rename_category,
    .list_rows = 15, .list_cols = 33, .heading = "Categories", .heading_col = 12,
    .find_col = 4, .locator_col = 11, .page = 9,
    .area_top = 6, .area_left = 7, .area_right = 28, .entry_col = 8,
    .help_col = 11, .memory_col = 26,
    .form_cols = 40, .form_heading = "Category", .form_heading_col = 17, .message_col = 6,
    .label = "Category:", .label_col = 5, .entry_entry_col = 16, .end_col = 36,
    .form_help_col = 15, .form_memory_col = 33};

// The narrowest list, 22 columns, and the one without a memory figure, hence memory_col 0. Its
// form does show one, at form_memory_col.
const Table<MediaRecord, 10> kMedia{
    .table = LookupTable::Media,
    .file = &Catalogue::media, .key = MediaRecord::MEDIA_KEY, .field = &MediaRecord::MEDIA,
    .in_use = medium_in_use, .rename = rename_media,
    .list_rows = 11, .list_cols = 22, .heading = "Media", .heading_col = 9,
    .find_col = 3, .locator_col = 10, .page = 5,
    .area_top = 6, .area_left = 6, .area_right = 17, .entry_col = 7,
    .help_col = 6, .memory_col = 0,
    .form_cols = 38, .form_heading = "Media", .form_heading_col = 18, .message_col = 5,
    .label = "Media:", .label_col = 11, .entry_entry_col = 19, .end_col = 29,
    .form_help_col = 14, .form_memory_col = 31};

// near serves twice: it is where the list opens, and its text is offered for a new entry.
template <class R, int N>
Picked<R> run_list(Catalogue& cat, const Table<R, N>& t, const R& near) {
  LookupList<R, N> list(cat, t, near.*t.field);
  Picked<R> p;
  p.entry = list.pick(near);
  // Taken after pick() returns and whether or not an entry was picked, since a rename stands even
  // if the user then leaves the list.
  p.renamed = list.renamed();
  return p;
}

}  // namespace

Picked<ArtistRecord> pick_artist(Catalogue& cat, const ArtistRecord& near) {
  return run_list(cat, kArtists, near);
}
Picked<CategoryRecord> pick_category(Catalogue& cat, const CategoryRecord& near) {
  return run_list(cat, kCategories, near);
}
Picked<MediaRecord> pick_medium(Catalogue& cat, const MediaRecord& near) {
  return run_list(cat, kMedia, near);
}

// Opens the form without the list. A rename still carries the titles along, as the form does that
// itself, but no EntryRenamed is recorded; the caller has the Outcome to compare with the entry it
// passed.
engine::Outcome<ArtistRecord> artist_form(Catalogue& cat, engine::Mode mode,
                                          const ArtistRecord& entry, int32_t recno) {
  return run_form(cat, kArtists, mode, entry, recno);
}
engine::Outcome<CategoryRecord> category_form(Catalogue& cat, engine::Mode mode,
                                              const CategoryRecord& entry, int32_t recno) {
  return run_form(cat, kCategories, mode, entry, recno);
}
engine::Outcome<MediaRecord> medium_form(Catalogue& cat, engine::Mode mode,
                                         const MediaRecord& entry, int32_t recno) {
  return run_form(cat, kMedia, mode, entry, recno);
}

}  // namespace kv::songs
