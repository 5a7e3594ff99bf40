// KVCOPY: a new title made from the one in the buffer, with copies of all its songs.
#include <string>
#include <vector>

#include "base/centre.hpp"
#include "data/records.hpp"
#include "engine/prompt.hpp"
#include "engine/session.hpp"
#include "titles/titles.hpp"
#include "ui/keys.hpp"
#include "ui/screen.hpp"
#include "ui/stop.hpp"
#include "ui/window.hpp"

namespace kv::titles {

using namespace data;

namespace {

// The confirmation: "Press ENTER to Copy Title; ESC to exit." on the message line.
engine::Prompt copy_prompt(const std::string& message) {
  engine::Prompt d;
  ui::WindowSpec& s = d.screen =
      ui::boxed({.rows = 7, .cols = 50, .colors = {15, 3}});  // white on cyan
  s.add(ui::tee(3, 1, 50, ui::Line::Double))
      .add(ui::text(2, 18, "Copy Title/Songs"))
      .add(ui::show(5, 7, 40, [&message] { return message; }));
  d.first = ui::invisible(2, 34);
  d.fields = {engine::confirmation(5, 47)};
  d.last = ui::invisible(5, 47);
  return d;
}

// The songs of a title in song-number order.
std::vector<CutRecord> songs_of(int32_t title_no) {
  std::vector<CutRecord> songs;
  KVCUT.clear();
  CUT.TITLE_NO = title_no;
  KVCUT.set_at(CUT.TITLE_NO_KEY);
  for (KVCUT.next(); KVCUT.error_code() == 0 && CUT.TITLE_NO == title_no; KVCUT.next()) {
    songs.push_back(CUT);
  }
  return songs;
}

// Adds the new title and the copies of the songs as one unit: after a failure or a crash
// either the whole copy is stored or nothing of it. Returns the new title's record number,
// 0 when nothing was stored. The title buffer holds the new title.
int32_t store_copy(const TitleRecord& from) {
  const std::vector<CutRecord> songs = songs_of(from.TITLE_NO);
  const int32_t number = NEXT_TITLE_NO();
  KVTITLE.clear();
  TIT.TITLE_NO = number;
  TIT.TITLE = from.TITLE;
  TIT.ARTIST = from.ARTIST;
  TIT.CATEGORY = from.CATEGORY;
  TIT.NOISE_RED = from.NOISE_RED;
  TIT.TOTAL_LENGTH = from.TOTAL_LENGTH;
  TIT.COPYRIGHT = from.COPYRIGHT;
  TIT.TAPE_SOURCE = from.MEDIA;

  // A failed add is shown in the stop box; the unit then takes back what was added.
  const auto failed = [](auto& file) {
    if (file.error_code() == 0) return false;
    ui::stop("Error: " + file.error_text() + " Adding to " + file.name());
    return true;
  };
  AtomicUnit unit;
  KVTITLE.add();
  if (failed(KVTITLE)) return 0;
  const int32_t recno = KVTITLE.pointer();
  for (const CutRecord& song : songs) {
    KVCUT.clear();
    CUT.TITLE_NO = number;
    CUT.CUT_NO = song.CUT_NO;
    CUT.SONG_TITLE = song.SONG_TITLE;
    CUT.AUTHOR = song.AUTHOR;
    CUT.LENGTH = song.LENGTH;
    CUT.COUNTER = song.COUNTER;
    KVCUT.add();
    if (failed(KVCUT)) return 0;
  }
  if (!unit.commit().ok()) {
    ui::stop("Error: " + unit.error_text() + " Adding to " + KVTITLE.name());
    return 0;
  }
  return recno;
}

}  // namespace

void KVCOPY() {
  // Without a title read (an empty list) there is nothing to copy.
  if (KVTITLE.pointer() == 0) return;
  const TitleRecord from = TIT;
  const int32_t from_recno = KVTITLE.pointer();

  std::string message;
  engine::Prompt d = copy_prompt(message);
  d.start = [&message](const engine::Turn&) {
    message = "Press ENTER to Copy Title; ESC to exit.";
  };
  engine::PromptWindow prompt(std::move(d));
  if (prompt.run() == engine::PromptEnd::Left) return;

  // The title and its songs are stored together before the form opens, so the form (and
  // the song list it offers on F2) works on the complete copy.
  message = base::centre("Copying Title...", 40);
  prompt.window().display();
  ui::refresh();
  const int32_t recno = store_copy(from);
  if (recno == 0) {
    KVTITLE.get(from_recno);  // back on the copied title
    return;
  }
  GLO.ACTION = action::Change;
  ADD_TITLE();
  // The form may leave values in the buffer that it did not store: show the stored copy.
  KVTITLE.get(recno);
  GLO.ACTION = action::Done;
}

}  // namespace kv::titles
