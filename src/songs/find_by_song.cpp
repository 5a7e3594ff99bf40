// Find by song title: on which title is a song; and the song-title picker it opens.
#include "base/playing_time.hpp"
#include "engine/browse.hpp"
#include "engine/picker.hpp"
#include "engine/prompt.hpp"
#include "songs/songs.hpp"

namespace kv::songs {

using namespace data;
using engine::Browse;
namespace k = ui::key;

namespace {

// Runs a prompt that takes a song title and shows the title record the song is on. The typed text
// goes into the song of a shared Found; check_song looks it up and, when no song matches, opens
// the list of song titles. The song's TITLE_NO then leads to the title record, which the prompt's
// refresh reads before the fields are shown. The screen functions read Found by reference, so they
// show whatever it holds at that moment.
constexpr ui::Colors kShaded{0, 7};

// A Browse set up wholly by its description: songs in CUT_KEY order, two columns and a search
// field. It has no form, so songs can be chosen here but not edited.
class SongTitlePicker : public Browse<CutRecord> {
 public:
  explicit SongTitlePicker(Catalogue& cat) : Browse(describe(cat)) {}

 private:
  static Description describe(Catalogue& cat) {
    Description d;
    ui::WindowSpec& s = d.screen = ui::boxed(
        {.rows = 16, .cols = 56, .colors = {15, 3}, .help = "HLP_LIST"});  // white on cyan
    s.add(ui::text(2, 24, "Song Titles"))
        .add(ui::tee(3, 1, 56, ui::Line::Double))
        .add(ui::text(4, 5, "Find:"))
        .add(ui::area(6, 4, 10, 42, kShaded))
        .add(ui::area(6, 47, 10, 7, kShaded))
        .add(ui::text(6, 19, "Song Titles"))
        .add(ui::text(6, 47, "Length"))
        .add(ui::hfill(7, 4, 42, "─"))
        .add(ui::hfill(7, 47, 7, "─"))
        .add(ui::text(16, 23, "[ F1 - Help ]"))
        .add(ui::show(16, 49, 5, [] { return ui::memory_text(5); }))
        .add(ui::text(16, 54, "k"));
    d.file = &cat.songs;
    d.key = CutRecord::CUT_KEY;
    d.area = {.row = 8, .col = 4, .rows = 8, .cols = 50};
    d.fields = {.row = 16, .col = 54};
    d.columns = {
        {.col = 5, .width = 40, .text = [](const CutRecord& r) { return r.SONG_TITLE.str(); }},
        {.col = 48,
         .width = 5,
         .text = [](const CutRecord& r) { return base::length_text(r.LENGTH); }},
    };
    // The limit equals the width of the title column, 40, so a title can be typed as far as the
    // list shows it.
    d.locator = engine::Locator{.row = 4, .col = 12, .limit = 40};
    // Puts the text typed after "Find:" into the key field of a record, from which the list is
    // positioned.
    d.locate_value = [](CutRecord& r, std::string_view v) { r.SONG_TITLE = v; };
    d.has_form = false;
    return d;
  }
};

constexpr ui::Colors kLabel{7, 4};  // light grey on red
constexpr ui::Colors kEntry{14, 4};  // yellow on red

// What the prompt shows: the song asked for and the title it is on.
struct Found {
  CutRecord song;
  TitleRecord title;
};

// The song title typed: stored exactly, or picked from the song title picker, the song's
// title is shown. Abandoning the picker keeps the song shown before.
void check_song(Catalogue& cat, Found& f, const engine::Turn& t) {
  // The lookup works on a copy, so f.song is replaced only once a song has been found or picked.
  CutRecord song = f.song;
  if (!cat.songs.get(CutRecord::CUT_KEY, song).ok()) {
    const std::optional<CutRecord> picked = pick_song(cat, f.song);
    if (!picked) {
      // Nothing was picked: the prompt stays on this field and f.song is left alone.
      t.stay();
      return;
    }
    song = *picked;
    f.song = song;
    // The picked title can differ from the typed text still on the screen, so the field is drawn
    // again. After an exact match this is not needed.
    t.window.display(t.field);
  } else {
    f.song = song;
  }
  f.title.TITLE_NO = f.song.TITLE_NO;
}

// The entry, the show functions and refresh all keep references to f and cat; both must outlive
// the prompt returned.
engine::Prompt find_prompt(Catalogue& cat, Found& f) {
  engine::Prompt d;
  ui::WindowSpec& s = d.screen =
      ui::boxed({.rows = 17, .cols = 60, .colors = {15, 4}, .help = "HLP_FIND"});  // white on red
  s.add(ui::text(2, 22, "Find by Song Title"))
      .add(ui::tee(3, 1, 60, ui::Line::Double))
      .add(ui::text(5, 4, "Song", kLabel))
      .add(ui::text(5, 9, "Title:", kLabel))
      .add(ui::text(7, 9, "Title:", kLabel))
      .add(ui::show(7, 17, 40, [&f] { return f.title.TITLE.str(); }))
      .add(ui::text(8, 8, "Artist:", kLabel))
      .add(ui::show(8, 17, 30, [&f] { return f.title.ARTIST.str(); }))
      .add(ui::text(10, 6, "Category:", kLabel))
      .add(ui::show(10, 17, 20, [&f] { return f.title.CATEGORY.str(); }))
      .add(ui::text(11, 9, "Media:", kLabel))
      .add(ui::show(11, 17, 10, [&f] { return f.title.MEDIA.str(); }))
      .add(ui::text(11, 40, "NR:", kLabel))
      .add(ui::show(11, 45, 5, [&f] { return f.title.NOISE_RED.str(); }))
      .add(ui::text(13, 8, "Length:", kLabel))
      .add(ui::show(13, 17, 8, [&f] { return base::time_text(f.title.TOTAL_LENGTH); }))
      .add(ui::text(13, 40, "Copyright:", kLabel))
      .add(ui::show(13, 52, 4,
                    [&f] {
                      // A year of 0 means none is recorded and shows as blank rather than "0".
                      return f.title.COPYRIGHT == 0 ? std::string() : std::to_string(f.title.COPYRIGHT);
                    }))
      .add(ui::show(17, 53, 5, [] { return ui::memory_text(5); }))
      .add(ui::text(17, 58, "k"));
  d.first = ui::invisible(17, 58);
  d.fields = {
      {ui::entry(5, 17, 40, ui::bind_text(f.song.SONG_TITLE), false, kEntry),
       [&cat, &f](const engine::Turn& t) { check_song(cat, f, t); }},
      engine::confirmation(16, 18, "Press any key to continue.", kEntry),
  };
  d.last = ui::invisible(16, 44);
  // Before every wait: the title of the song, read again from the file.
  d.refresh = [&cat, &f](ui::Window& w) {
    w.update();
    TitleRecord title = cleared<TitleRecord>();
    title.TITLE_NO = f.song.TITLE_NO;
    // When no title has this number the record is cleared, so the details of the song shown before
    // do not remain beside the new one.
    f.title = cat.titles.get(TitleRecord::TITLE_NO_KEY, title).ok() ? title : cleared<TitleRecord>();
  };
  return d;
}

}  // namespace

// Empty when the user leaves the list without choosing; near is where the list starts.
std::optional<CutRecord> pick_song(Catalogue& cat, const CutRecord& near) {
  SongTitlePicker picker(cat);
  return picker.pick(near);
}

// f is declared here, ahead of the prompt, because the prompt's functions refer to it for as long
// as run_prompt runs.
void find_by_song(Catalogue& cat) {
  Found f;
  engine::run_prompt(find_prompt(cat, f));
}

}  // namespace kv::songs
