// FIND_BY_CUT: on which title is a song; LIST_CUT1: the song-title picker it opens.
#include "base/playing_time.hpp"
#include "data/records.hpp"
#include "engine/browse.hpp"
#include "engine/picker.hpp"
#include "engine/prompt.hpp"
#include "songs/songs.hpp"
#include "titles/titles.hpp"

namespace kv::songs {

using namespace data;
using engine::Browse;
namespace k = ui::key;

namespace {

constexpr ui::Colors kShaded{0, 7};

// A list over the song file in CUT_KEY order, used only to choose a song. The chosen record is
// left in CUT, where check_song goes on with it.
class SongTitlePicker : public Browse<CutRecord> {
 public:
  SongTitlePicker() : Browse(describe()) {}

 private:
  static Description describe() {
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
    d.file = &KVCUT;
    d.key = CUT.CUT_KEY;
    d.area = {.row = 8, .col = 4, .rows = 8, .cols = 50};
    d.fields = {.row = 16, .col = 54};
    d.columns = {
        {.col = 5, .width = 40, .text = [](const CutRecord& r) { return r.SONG_TITLE.str(); }},
        {.col = 48,
         .width = 5,
         .text = [](const CutRecord& r) { return base::length_text(r.LENGTH); }},
    };
    // The limit equals the 40 characters of the song title column.
    d.locator = engine::Locator{.row = 4, .col = 12, .limit = 40};
    // Puts the text to be found into the song title, the field that check_song also fills before
    // it reads by the same key.
    d.locate_value = [](CutRecord& r, std::string_view v) { r.SONG_TITLE = v; };
    // This class has no form() of its own, unlike the list of a title's songs, so the browse is
    // told that there is none to open.
    d.has_form = false;
    return d;
  }
};

constexpr ui::Colors kLabel{7, 4};  // light grey on red
constexpr ui::Colors kEntry{14, 4};  // yellow on red

// The song title typed: stored exactly, or picked from the song title picker, the song's
// title is shown. Abandoning the picker keeps the song shown before.
void check_song(const engine::Turn& t) {
  // The entry is bound to CUT.SONG_TITLE, so the typed text is already in place as the key value.
  KVCUT.get(CUT.CUT_KEY);
  if (KVCUT.error_code() != 0) {
    const CutRecord typed = CUT;  // the picker clears the buffer as it pages
    if (!engine::pick(LIST_CUT1)) {
      // Restores the whole record, TITLE_NO included, because the refresh step finds the title by
      // that number.
      CUT = typed;
      t.stay();
      return;
    }
    // The picked song's title has replaced the typed text in the buffer, so the field is drawn
    // again.
    t.window.display(t.field);
  }
  TIT.TITLE_NO = CUT.TITLE_NO;
}

engine::Prompt find_prompt() {
  engine::Prompt d;
  ui::WindowSpec& s = d.screen =
      ui::boxed({.rows = 17, .cols = 60, .colors = {15, 4}, .help = "HLP_FIND"});  // white on red
  s.add(ui::text(2, 22, "Find by Song Title"))
      .add(ui::tee(3, 1, 60, ui::Line::Double))
      .add(ui::text(5, 4, "Song", kLabel))
      .add(ui::text(5, 9, "Title:", kLabel))
      .add(ui::text(7, 9, "Title:", kLabel))
      .add(ui::show(7, 17, 40, [] { return TIT.TITLE.str(); }))
      .add(ui::text(8, 8, "Artist:", kLabel))
      .add(ui::show(8, 17, 30, [] { return TIT.ARTIST.str(); }))
      .add(ui::text(10, 6, "Category:", kLabel))
      .add(ui::show(10, 17, 20, [] { return TIT.CATEGORY.str(); }))
      .add(ui::text(11, 9, "Media:", kLabel))
      .add(ui::show(11, 17, 10, [] { return TIT.MEDIA.str(); }))
      .add(ui::text(11, 40, "NR:", kLabel))
      .add(ui::show(11, 45, 5, [] { return TIT.NOISE_RED.str(); }))
      .add(ui::text(13, 8, "Length:", kLabel))
      .add(ui::show(13, 17, 8, [] { return base::time_text(TIT.TOTAL_LENGTH); }))
      .add(ui::text(13, 40, "Copyright:", kLabel))
      .add(ui::show(13, 52, 4,
                    [] { return TIT.COPYRIGHT == 0 ? std::string() : std::to_string(TIT.COPYRIGHT); }))
      .add(ui::show(17, 53, 5, [] { return ui::memory_text(5); }))
      .add(ui::text(17, 58, "k"));
  d.first = ui::invisible(17, 58);
  // The confirmation comes after the song entry, so the title found stays on view until a key is
  // pressed.
  d.fields = {
      {ui::entry(5, 17, 40, ui::bind_text(CUT.SONG_TITLE), false, kEntry), check_song},
      engine::confirmation(16, 18, "Press any key to continue.", kEntry),
  };
  d.last = ui::invisible(16, 44);
  // Before every wait: the title of the song, read again from the file.
  d.refresh = [](ui::Window& w) {
    w.update();
    TIT.TITLE_NO = CUT.TITLE_NO;
    KVTITLE.get(TIT.TITLE_NO_KEY);
    // A number that finds no title, as can happen before a song is chosen, leaves the display
    // lines blank instead of showing the previous title.
    if (KVTITLE.error_code() != 0) KVTITLE.clear();
  };
  return d;
}

}  // namespace

void LIST_CUT1() {
  SongTitlePicker picker;
  picker.run();
}

void FIND_BY_CUT() {
  // Both buffers are emptied first, so the prompt does not open on a song or title left from
  // earlier work.
  KVTITLE.clear();
  KVCUT.clear();
  // Done is set only when the prompt was finished; on another ending GLO.ACTION is not changed
  // here.
  if (engine::run_prompt(find_prompt()) == engine::PromptEnd::Finished) GLO.ACTION = action::Done;
}

}  // namespace kv::songs
