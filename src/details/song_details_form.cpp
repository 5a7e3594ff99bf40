// The details form of a song: the disc it is on, its own artist, its full title.
#include <string>

#include "details/details.hpp"
#include "engine/form.hpp"

namespace kv::details {

using namespace data;
using engine::Form;

namespace {

constexpr ui::Colors kLabel{11, 1};    // light cyan on blue
constexpr ui::Colors kMessage{14, 1};  // yellow on blue
// The disc entry's number as check() receives it: the invisible first field is 1 and the entries
// count on from there.
constexpr int kDisc = 2;

// Edits a song's details in the form's record, with artist and full title bound straight to it.
// The disc number passes through disc_ instead, and check() moves it into the record once it fits.
class SongDetailsForm : public Form<SongDetailRecord> {
 public:
  SongDetailsForm(Catalogue& cat, const CutRecord& song, const SongDetailRecord& d, bool stored)
      : Form(cat.song_details, stored ? engine::Mode::Change : engine::Mode::Add, d),
        song_(song),
        disc_(d.DISC) {
    // Called in the body because the description binds disc_ and captures this: base and members
    // must be built first, and the form must stay where it is while the screen is in use.
    describe(description());
  }

 private:
  Description description() {
    Description d;
    ui::WindowSpec& s = d.screen =
        ui::boxed({.rows = 12, .cols = 59, .colors = {15, 1}, .help = "HLP_DETAIL"});
    s.add(ui::text(2, 24, "Song Details"))
        .add(ui::text(3, 9, "Cut No:", kLabel))
        .add(ui::show(3, 17, 2, [this] { return std::to_string(song_.CUT_NO); }))
        .add(ui::text(4, 5, "Song Title:", kLabel))
        .add(ui::show(4, 17, 40, [this] { return song_.SONG_TITLE.str(); }))
        .add(ui::tee(5, 1, 59, ui::Line::Double))
        .add(message_field(6, 16, kMessage))
        .add(ui::text(8, 11, "Disc:", kLabel))
        .add(ui::text(9, 9, "Artist:", kLabel))
        .add(ui::text(10, 5, "Full Title:", kLabel))
        .add(ui::text(12, 24, "[ F1 - Help ]"))
        .add(ui::show(12, 52, 5, [] { return ui::memory_text(5); }))
        .add(ui::text(12, 57, "k"));
    d.first = ui::invisible(12, 57);
    d.entries = {
        ui::number(8, 17, 3, ui::bind_num(disc_)),
        ui::long_entry(9, 17, 40, 60, ui::bind_text(record().ARTIST)),
        ui::long_entry(10, 17, 40, 200, ui::bind_text(record().FULL_TITLE)),
    };
    d.last = ui::invisible(10, 57);
    d.confirm = ui::pause(10, 57);
    d.writes = false;  // stored with the song, by the song form
    return d;
  }

  void check(int field) override {
    if (field != kDisc) return;
    // DISC is one byte, so the cast would turn 256 into 0. A refused number leaves the record's
    // earlier value in place.
    if (disc_ > 255) {
      refuse(field, "At most disc 255");
    } else {
      record().DISC = static_cast<uint8_t>(disc_);
    }
  }

  CutRecord song_;
  long long disc_;  // checked before it goes into its byte
};

}  // namespace

std::optional<SongDetailRecord> song_details_form(Catalogue& cat, const CutRecord& song,
                                                  const SongDetailRecord& d, bool stored) {
  SongDetailsForm form(cat, song, d, stored);
  engine::Outcome<SongDetailRecord> o = form.run();
  // Any other outcome gives none, so the caller can tell a form left without editing from one
  // whose fields were emptied.
  if (o.done != engine::Done::Edited) return std::nullopt;
  return o.record;
}

}  // namespace kv::details
