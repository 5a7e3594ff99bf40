// The copy of a title: a new title made from a stored one, with copies of all its songs.
#include <string>
#include <vector>

#include "base/centre.hpp"
#include "engine/prompt.hpp"
#include "songs/songs.hpp"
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
std::vector<CutRecord> songs_of(Catalogue& cat, int32_t title_no) {
  std::vector<CutRecord> songs;
  CutRecord song = cleared<CutRecord>();
  song.TITLE_NO = title_no;
  cat.songs.set_at(CutRecord::TITLE_NO_KEY, song);
  while (cat.songs.next(song).ok() && song.TITLE_NO == title_no) songs.push_back(song);
  return songs;
}

// Adds the new title and the copies of the songs as one unit: after a failure or a crash
// either the whole copy is stored or nothing of it. Returns the new title's record number
// and contents; number 0 when nothing was stored.
Shown store_copy(Catalogue& cat, const TitleRecord& from) {
  const std::vector<CutRecord> songs = songs_of(cat, from.TITLE_NO);
  const int32_t number = next_title_no(cat);
  TitleRecord copy;
  copy.TITLE_NO = number;
  copy.TITLE = from.TITLE;
  copy.ARTIST = from.ARTIST;
  copy.CATEGORY = from.CATEGORY;
  copy.NOISE_RED = from.NOISE_RED;
  copy.TOTAL_LENGTH = from.TOTAL_LENGTH;
  copy.COPYRIGHT = from.COPYRIGHT;
  copy.TAPE_SOURCE = from.MEDIA;

  // A failed add is shown in the stop box; the unit then takes back what was added.
  const auto failed = [](const Status& s, const std::string& file) {
    if (s.ok()) return false;
    ui::stop("Error: " + s.text() + " Adding to " + file);
    return true;
  };
  AtomicUnit unit(cat.store());
  if (failed(cat.titles.add(copy), cat.titles.name())) return {};
  const int32_t recno = cat.titles.pointer();
  for (const CutRecord& song : songs) {
    CutRecord c;
    c.TITLE_NO = number;
    c.CUT_NO = song.CUT_NO;
    c.SONG_TITLE = song.SONG_TITLE;
    c.AUTHOR = song.AUTHOR;
    c.LENGTH = song.LENGTH;
    c.COUNTER = song.COUNTER;
    if (failed(cat.songs.add(c), cat.songs.name())) return {};
  }
  if (failed(songs::copy_release_details(cat, from.TITLE_NO, number), cat.details.name())) return {};
  if (const Status s = unit.commit(); !s.ok()) {
    ui::stop("Error: " + s.text() + " Adding to " + cat.titles.name());
    return {};
  }
  return {copy, recno};
}

}  // namespace

Shown copy_title(Catalogue& cat, const TitleRecord& from, int32_t from_recno) {
  const Shown original{from, from_recno};
  // Without a title read (an empty list) there is nothing to copy.
  if (from_recno == 0) return original;

  std::string message;
  engine::Prompt d = copy_prompt(message);
  d.start = [&message](const engine::Turn&) {
    message = "Press ENTER to Copy Title; ESC to exit.";
  };
  engine::PromptWindow prompt(std::move(d));
  if (prompt.run() == engine::PromptEnd::Left) return original;

  // The title and its songs are stored together before the form opens, so the form (and
  // the song list it offers on F2) works on the complete copy.
  message = base::centre("Copying Title...", 40);
  prompt.window().display();
  ui::refresh();
  const Shown copy = store_copy(cat, from);
  if (copy.recno == 0) return original;
  (void)title_form(cat, engine::Mode::Change, copy.title, copy.recno);
  // The list shows the copy as stored, whatever the form did with it.
  Shown stored = copy;
  if (!cat.titles.get(copy.recno, stored.title).ok()) stored.recno = 0;  // deleted on the form
  return stored;
}

}  // namespace kv::titles
