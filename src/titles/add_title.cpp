// ADD_TITLE: the one form through which a title is added, changed or deleted.
#include <string>

#include "base/centre.hpp"
#include "base/medium.hpp"
#include "data/records.hpp"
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
  TitleForm() : Form(describe()) {}

 private:
  static Description describe() {
    Description d;
    ui::WindowSpec& s = d.screen =
        ui::boxed({.rows = 22, .cols = 59, .colors = {15, 1}, .help = "HLP_FORM"});
    s.add(ui::text(2, 28, "Titles"))
        .add(ui::tee(3, 1, 59, ui::Line::Double))
        .add(ui::show(5, 16, 30, centred_message, kMessage))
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
        .add(ui::show(21, 10, 42, legend))
        .add(ui::text(22, 51, std::string(8, ' ')))
        .add(ui::show(22, 52, 5, [] { return ui::memory_text(5); }))
        .add(ui::text(22, 57, "k"));
    d.first = ui::invisible(22, 57);
    d.entries = {
        ui::entry(7, 15, 40, ui::bind_text(TIT.TITLE), true),
        ui::entry(8, 15, 30, ui::bind_text(TIT.ARTIST)),
        ui::entry(10, 16, 20, ui::bind_text(TIT.CATEGORY)),
        ui::entry(10, 46, 10, ui::bind_text(TIT.MEDIA)),
        ui::choice(12,
                   {{12, 35, "None"}, {12, 40, "B"}, {12, 42, "C"}, {12, 44, "Dbx"},
                    {12, 48, "HxPro"}},
                   ui::bind_text(TIT.NOISE_RED)),
        ui::time_entry(14, 16, ui::bind_num(TIT.TOTAL_LENGTH)),
        ui::entry(14, 44, 10, ui::bind_text(TIT.TAPE_SOURCE)),
        ui::number(16, 24, 4, ui::bind_num(TIT.COPYRIGHT)),
        ui::entry(16, 50, 4, ui::bind_text(TIT.REF_NO)),
        ui::memo(18, 18, 2, 36, ui::bind_text(TIT.COMMENT)),
    };
    d.last = ui::invisible(18, 54);
    d.confirm = ui::pause(18, 54);
    d.keys = {k::F2};
    d.file = &KVTITLE;
    return d;
  }

  // The key legend by mode; while the form waits, the action code is its mode.
  static std::string legend() {
    if (GLO.ACTION == action::Add) return base::centre("[ F1 - Help ]", 42);
    return "[ F1 - Help ]     [ F2 - Add Song Titles ]";
  }

  // Runs a screen that may read titles into the title buffer (the song form reads its
  // title again; a delete tried in a picker reads the stored title back after its in-use
  // test), keeping what the form holds: the fields as typed and the title number. An
  // entry renamed there is renamed on the form too, in every field that names it, as it
  // was in the stored titles: the medium picker opened for one medium field may rename
  // the other field's medium.
  void keeping_form(void (*screen)()) {
    window().update();
    const TitleRecord typed = TIT;
    const auto renames = songs::renames_while(screen);
    TIT = typed;
    for (const songs::EntryRenamed& r : renames) {
      switch (r.table) {
        case songs::LookupTable::Artists:
          follow(kArtist, TIT.ARTIST, r);
          break;
        case songs::LookupTable::Categories:
          follow(kCategory, TIT.CATEGORY, r);
          break;
        case songs::LookupTable::Media:
          follow(kMedia, TIT.MEDIA, r);
          follow(kSource, TIT.TAPE_SOURCE, r);
          break;
      }
    }
  }

  // The field takes the entry's new name when it named the old one (as the key compares).
  template <int N>
  void follow(int field, Str<N>& value, const songs::EntryRenamed& r) {
    if (!same_key(value.str(), r.from)) return;
    value = r.to;
    window().display(field);
  }

  // F2: the song list of the title, unless it is being added.
  void on_key(int) override {
    const int field = window().field();
    const int16_t saved = GLO.ACTION;
    if (saved != action::Add) keeping_form(songs::LIST_CUT);
    GLO.ACTION = saved;
    SETMEMMSG();
    window().select(field);
  }

  void check(int field) override {
    const auto artists = [this] { keeping_form(songs::LIST_ARTIST); };
    const auto categories = [this] { keeping_form(songs::LIST_CAT); };
    switch (field) {
      case kArtist:
        lookup(window(), field, TIT.ARTIST, KVART, ART.ARTIST, ART.ARTIST_KEY, artists);
        break;
      case kCategory:
        lookup(window(), field, TIT.CATEGORY, KVCAT, CAT.CATEGORY, CAT.CATEGORY_KEY, categories);
        break;
      case kMedia:
        // A medium that is not a tape is its own source.
        if (medium_checked(kMedia, TIT.MEDIA) && !base::is_tape(TIT.MEDIA.str())) {
          TIT.TAPE_SOURCE = TIT.MEDIA.str();
          window().display(kSource);
        }
        break;
      case kSource:
        medium_checked(kSource, TIT.TAPE_SOURCE);
        break;
      default:
        break;
    }
  }

  // A medium (or source medium) found or picked in the media table; "cd" is kept as "CD".
  bool medium_checked(int field, Str<10>& value) {
    const auto media = [this] { keeping_form(songs::LIST_MEDIA); };
    if (!lookup(window(), field, value, KVMEDIA, MED.MEDIA, MED.MEDIA_KEY, media)) return false;
    cd_to_capitals(value);
    window().display(field);
    return true;
  }

  void after_delete() override { songs::KVCUT_RI(); }
};

}  // namespace

void ADD_TITLE() {
  TitleForm form;
  form.run();
}

}  // namespace kv::titles
