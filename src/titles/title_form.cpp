// The title form: the one form through which a title is added, changed or deleted.
#include <optional>
#include <string>

#include "base/centre.hpp"
#include "base/medium.hpp"
#include "details/details.hpp"
#include "engine/form.hpp"
#include "engine/picker.hpp"
#include "songs/songs.hpp"
#include "titles/titles.hpp"

namespace kv::titles {

using engine::Form;
using engine::lookup;
using namespace data;
namespace k = ui::key;

namespace {

constexpr ui::Colors kLabel{11, 1};    // light cyan on blue
constexpr ui::Colors kMessage{14, 1};  // yellow on blue

enum Field {
  kTitle = 2,
  kArtist = 3,
  kCategory = 4,
  kMedia = 5,
  kNoise = 6,
  kLength = 7,
  kSource = 8,
  kCopyright = 9,
  kRefNo = 10,
  kComment = 11,
};

void cd_to_capitals(Str<10>& media) {
  if (media == "cd") media = "CD";
}

class TitleForm : public Form<TitleRecord> {
 public:
  TitleForm(Catalogue& cat, engine::Mode mode, const TitleRecord& title, int32_t recno)
      : Form(cat.titles, mode, title, recno), cat_(cat) {
    describe(description());
  }

 private:
  Description description() {
    Description d;
    ui::WindowSpec& s = d.screen =
        ui::boxed({.rows = 22, .cols = 59, .colors = {15, 1}, .help = "HLP_FORM"});
    s.add(ui::text(2, 28, "Titles"))
        .add(ui::tee(3, 1, 59, ui::Line::Double))
        .add(message_field(5, 16, kMessage))
        .add(ui::text(7, 7, "Title:", kLabel))
        .add(ui::text(8, 6, "Artist:", kLabel))
        .add(ui::text(10, 5, "Category:", kLabel))
        .add(ui::text(10, 38, "Media:", kLabel))
        .add(ui::text(12, 7, "Noise", kLabel))
        .add(ui::text(12, 13, "Reduction:", kLabel))
        .add(ui::text(14, 7, "Length:", kLabel))
        .add(ui::text(14, 29, "Source", kLabel))
        .add(ui::text(14, 36, "Media:", kLabel))
        .add(ui::text(16, 7, "Copyright", kLabel))
        .add(ui::text(16, 17, "Date:", kLabel))
        .add(ui::text(16, 31, "Reference", kLabel))
        .add(ui::text(16, 41, "Number:", kLabel))
        .add(ui::text(18, 7, "Comments:", kLabel))
        .add(ui::tee(20, 1, 59, ui::Line::Single))
        .add(ui::show(21, 10, 42, [this] { return legend(); }))
        .add(ui::text(22, 51, std::string(8, ' ')))
        .add(ui::show(22, 52, 5, [] { return ui::memory_text(5); }))
        .add(ui::text(22, 57, "k"));
    d.first = ui::invisible(22, 57);
    d.entries = {
        ui::entry(7, 15, 40, ui::bind_text(record().TITLE), true),
        ui::entry(8, 15, 30, ui::bind_text(record().ARTIST)),
        ui::entry(10, 16, 20, ui::bind_text(record().CATEGORY)),
        ui::entry(10, 46, 10, ui::bind_text(record().MEDIA)),
        ui::choice(12,
                   {{12, 35, "None"}, {12, 40, "B"}, {12, 42, "C"}, {12, 44, "Dbx"},
                    {12, 48, "HxPro"}},
                   ui::bind_text(record().NOISE_RED)),
        ui::time_entry(14, 16, ui::bind_num(record().TOTAL_LENGTH)),
        ui::entry(14, 44, 10, ui::bind_text(record().TAPE_SOURCE)),
        ui::number(16, 24, 4, ui::bind_num(record().COPYRIGHT)),
        ui::entry(16, 50, 4, ui::bind_text(record().REF_NO)),
        ui::memo(18, 18, 2, 36, ui::bind_text(record().COMMENT)),
    };
    d.last = ui::invisible(18, 54);
    d.confirm = ui::pause(18, 54);
    d.keys = {k::F2, k::F3};
    return d;
  }

  // The key legend by mode: a title being added has no songs yet.
  std::string legend() const {
    if (mode() == engine::Mode::Add) return base::centre("[ F1 - Help ]", 42);
    return "[ F1 - Help ]     [ F2 - Add Song Titles ]";
  }

  // A lookup list opened as the field's picker. An entry renamed there is renamed on the
  // form too, in every field that names it, as it was in the stored titles: the medium
  // picker opened for one medium field may rename the other field's medium.
  template <class R>
  std::optional<R> picked(songs::Picked<R> p) {
    for (const songs::EntryRenamed& r : p.renamed) {
      switch (r.table) {
        case songs::LookupTable::Artists:
          follow(kArtist, record().ARTIST, r);
          break;
        case songs::LookupTable::Categories:
          follow(kCategory, record().CATEGORY, r);
          break;
        case songs::LookupTable::Media:
          follow(kMedia, record().MEDIA, r);
          follow(kSource, record().TAPE_SOURCE, r);
          break;
      }
    }
    return std::move(p.entry);
  }

  // The field takes the entry's new name when it named the old one (as the key compares).
  template <int N>
  void follow(int field, Str<N>& value, const songs::EntryRenamed& r) {
    if (!same_key(value.str(), r.from)) return;
    value = r.to;
    window().display(field);
  }

  // F2: the song list of the title as typed so far, unless it is being added. F3: the
  // title's details, unless it is being deleted; they are stored when the title is.
  void on_key(int key) override {
    const int field = window().field();
    if (key == k::F2 && mode() != engine::Mode::Add) {
      window().update();
      songs::song_list(cat_, record());
    }
    if (key == k::F3 && mode() != engine::Mode::Delete) {
      window().update();
      edit_details();
    }
    say_mode();
    window().select(field);
  }

  // The details as edited so far: read from the file the first time.
  void edit_details() {
    if (!details_) details_ = details::details_of(cat_, record().TITLE_NO, &details_stored_);
    if (auto edited = details::details_form(cat_, record(), *details_, details_stored_)) {
      details_ = std::move(edited);
      details_edited_ = true;
    }
  }

  // The details edited on the form go with the title, in its unit: added, changed, or
  // left out when blank. The stop-box text of a failure.
  std::string store_details() {
    if (!details_edited_) return {};
    details_->TITLE_NO = record().TITLE_NO;
    const Status s = details::store_details(cat_, *details_);
    if (s.ok()) return {};
    return "Error: " + s.text() + (details_stored_ ? " Changing " : " Adding to ") +
           cat_.details.name();
  }
  std::string after_add() override { return store_details(); }
  std::string after_change() override { return store_details(); }

  void check(int field) override {
    const auto artists = [this](const ArtistRecord& near) {
      window().update();
      return picked(songs::pick_artist(cat_, near));
    };
    const auto categories = [this](const CategoryRecord& near) {
      window().update();
      return picked(songs::pick_category(cat_, near));
    };
    switch (field) {
      case kArtist:
        lookup(window(), field, record().ARTIST, cat_.artists, &ArtistRecord::ARTIST,
               ArtistRecord::ARTIST_KEY, artists);
        break;
      case kCategory:
        lookup(window(), field, record().CATEGORY, cat_.categories, &CategoryRecord::CATEGORY,
               CategoryRecord::CATEGORY_KEY, categories);
        break;
      case kMedia:
        // A medium that is not a tape is its own source.
        if (medium_checked(kMedia, record().MEDIA) && !base::is_tape(record().MEDIA.str())) {
          record().TAPE_SOURCE = record().MEDIA.str();
          window().display(kSource);
        }
        break;
      case kSource:
        medium_checked(kSource, record().TAPE_SOURCE);
        break;
      default:
        break;
    }
  }

  // A medium (or source medium) found or picked in the media table; "cd" is kept as "CD".
  bool medium_checked(int field, Str<10>& value) {
    const auto media = [this](const MediaRecord& near) {
      window().update();
      return picked(songs::pick_medium(cat_, near));
    };
    if (!lookup(window(), field, value, cat_.media, &MediaRecord::MEDIA, MediaRecord::MEDIA_KEY,
                media))
      return false;
    cd_to_capitals(value);
    window().display(field);
    return true;
  }

  // Its songs, details and loans go with it; a failure rolls the unit back.
  void after_delete() override { (void)songs::delete_title_records(cat_, record().TITLE_NO); }

  Catalogue& cat_;
  std::optional<DetailRecord> details_;  // the title's details, once F3 has read them
  bool details_stored_ = false;          // whether the title had details when they were read
  bool details_edited_ = false;          // whether they were edited (and so are stored)
};

}  // namespace

engine::Outcome<TitleRecord> title_form(Catalogue& cat, engine::Mode mode, const TitleRecord& title,
                                        int32_t recno) {
  TitleForm form(cat, mode, title, recno);
  return form.run();
}

}  // namespace kv::titles
