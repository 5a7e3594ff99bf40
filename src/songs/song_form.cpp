// The song form: one song of a title.
#include <optional>
#include <string>

#include "details/details.hpp"
#include "engine/form.hpp"
#include "songs/songs.hpp"

namespace kv::songs {

using namespace data;
using engine::Form;

namespace {

constexpr ui::Colors kLabel{11, 1};    // light cyan on blue
constexpr ui::Colors kMessage{14, 1};  // yellow on blue
constexpr int kNumber = 2;             // the song number field

class SongForm : public Form<CutRecord> {
 public:
  SongForm(Catalogue& cat, engine::Mode mode, const CutRecord& song, int32_t recno)
      : Form(cat.songs, mode, song, recno), cat_(cat), stored_no_(song.CUT_NO) {
    describe(description());
  }

 private:
  Description description() {
    Description d;
    ui::WindowSpec& s = d.screen =
        ui::boxed({.rows = 17, .cols = 59, .colors = {15, 1}, .help = "HLP_FORM"});
    s.add(ui::text(2, 7, "Title:", kLabel))
        .add(ui::text(3, 6, "Artist:", kLabel))
        .add(ui::text(4, 4, "Category:", kLabel))
        .add(ui::text(5, 7, "Media:", kLabel))
        .add(ui::show(2, 15, 40, [this] { return title_.TITLE.str(); }))
        .add(ui::show(3, 15, 30, [this] { return title_.ARTIST.str(); }))
        .add(ui::show(4, 15, 20, [this] { return title_.CATEGORY.str(); }))
        .add(ui::show(5, 15, 10, [this] { return title_.MEDIA.str(); }))
        .add(ui::tee(6, 1, 59, ui::Line::Double))
        .add(message_field(8, 16, kMessage))
        .add(ui::text(10, 8, "Cut", kLabel))
        .add(ui::text(10, 12, "No:", kLabel))
        .add(ui::text(12, 4, "Song", kLabel))
        .add(ui::text(12, 9, "Title:", kLabel))
        .add(ui::text(13, 8, "Author:", kLabel))
        .add(ui::text(14, 8, "Length:", kLabel))
        .add(ui::text(15, 7, "Counter:", kLabel))
        .add(ui::text(17, 24, "[ F1 - Help ]"))
        .add(ui::show(17, 52, 5, [] { return ui::memory_text(5); }))
        .add(ui::text(17, 57, "k"));
    d.first = ui::invisible(17, 57);
    d.entries = {
        ui::number(10, 17, 2, ui::bind_num(record().CUT_NO), true),
        ui::entry(12, 17, 40, ui::bind_text(record().SONG_TITLE), true),
        ui::entry(13, 17, 30, ui::bind_text(record().AUTHOR)),
        ui::length_entry(14, 17, ui::bind_num(record().LENGTH)),
        ui::number(15, 17, 4, ui::bind_num(record().COUNTER)),
    };
    d.last = ui::invisible(15, 21);
    d.confirm = ui::pause(15, 21);
    d.keys = {ui::key::F3};
    return d;
  }

  // F3: the song's details, unless it is being deleted; they are stored when the song is.
  void on_key(int) override {
    const int field = window().field();
    if (mode() != engine::Mode::Delete) {
      window().update();
      if (!details_)
        details_ = details::song_details_of(cat_, record().TITLE_NO, stored_no_, &details_stored_);
      if (auto edited = details::song_details_form(cat_, record(), *details_, details_stored_)) {
        details_ = std::move(edited);
        details_edited_ = true;
      }
    }
    say_mode();
    window().select(field);
  }

  // The details edited on the form, stored under the song's number in its unit. The
  // stop-box text of a failure.
  std::string store_details() {
    if (!details_edited_) return {};
    details_->TITLE_NO = record().TITLE_NO;
    details_->CUT_NO = record().CUT_NO;
    const Status s = details::store_song_details(cat_, *details_);
    if (s.ok()) return {};
    return "Error: " + s.text() + (details_stored_ ? " Changing " : " Adding to ") +
           cat_.song_details.name();
  }
  std::string after_add() override { return store_details(); }

  // The title the song belongs to, read again from the file.
  void refresh() override {
    window().update();
    title_ = cleared<TitleRecord>();
    title_.TITLE_NO = record().TITLE_NO;
    if (!cat_.titles.get(TitleRecord::TITLE_NO_KEY, title_).ok()) title_ = cleared<TitleRecord>();
  }

  void check(int field) override {
    if (field != kNumber) return;
    if (duplicate(CutRecord::TITLE_NO_KEY)) refuse(kNumber, "CREATES DUPLICATE ENTRY");
  }

  // The song's details follow its number, and go with it, in the same unit.
  void after_delete() override {
    (void)move_song_details(cat_, record().TITLE_NO, stored_no_, 0);
  }
  std::string after_change() override {
    const Status s = move_song_details(cat_, record().TITLE_NO, stored_no_, record().CUT_NO);
    if (!s.ok()) return "Error: " + s.text() + " Changing " + cat_.song_details.name();
    return store_details();
  }

  Catalogue& cat_;
  TitleRecord title_;  // the title the song belongs to
  int stored_no_;      // the song's number as stored when the form opened
  std::optional<SongDetailRecord> details_;  // the song's details, once F3 has read them
  bool details_stored_ = false;              // whether the song had details when read
  bool details_edited_ = false;              // whether they were edited (and so are stored)
};

}  // namespace

engine::Outcome<CutRecord> song_form(Catalogue& cat, engine::Mode mode, const CutRecord& song,
                                     int32_t recno) {
  SongForm form(cat, mode, song, recno);
  return form.run();
}

}  // namespace kv::songs
