/*
 * Gives each test its own working directory, record files and virtual terminal, and undoes all of
 * it afterwards. Tests fill the files through the add helpers, drive a procedure through run, then
 * read the screen. The readers share one rule: once the terminal holds a snapshot they look at the
 * newest one, otherwise at the current screen. Rows and columns count from 1, which leaves 0 free
 * to mean not found.
 */
#include "support/catalogue.hpp"

#include <unistd.h>

#include "app/app.hpp"
#include "app/settings_defaults.hpp"
#include "support/stop.hpp"
#include "ui/window.hpp"

namespace kv::test {

using namespace data;

namespace {

// A record the fill helpers could not store ends the test.
void stop_unless_stored(const Status& s, const std::string& what) {
  // The failure is reported at this line, not at the test's call, so the text in what has to
  // identify the record.
  if (!s.ok()) stop_test(__FILE__, __LINE__, what + " was not stored: " + s.text());
}

}  // namespace

void CatalogueTest::SetUp() {
  // Kept so that TearDown can step out of the temporary directory before deleting it.
  home_ = std::filesystem::current_path();
  // A writable array, because mkdtemp replaces the six X's in place.
  char name[] = "/tmp/korven-test-XXXXXX";
  ASSERT_NE(::mkdtemp(name), nullptr);
  dir = name;
  std::filesystem::current_path(dir);
  const Status created = cat.settings_file.create();
  ASSERT_TRUE(created.ok()) << created.text();
  cat.settings = app::default_settings();
  cat.settings.HEADING = "Test Catalogue";
  ASSERT_TRUE(cat.settings_file.add(cat.settings).ok());
  for (Table* t : cat.tables()) {
    // Already created above and holding its settings record.
    if (t == &cat.settings_file.table()) continue;
    const Status s = t->create();
    ASSERT_TRUE(s.ok()) << t->layout().file << ": " << s.text();
  }
  auto terminal = std::make_unique<ui::VirtualTerminal>();
  // Taken before the move empties terminal; vt only borrows the object and must not be used after
  // TearDown replaces the backend.
  vt = terminal.get();
  ui::use_backend(std::move(terminal));
  ui::translate_off();
  ui::default_colors();
  ui::blank();
  ui::set_last_key(0);
  ui::set_overwrite_mode(false);
}

void CatalogueTest::TearDown() {
  // Files are closed before their directory goes; the error_code overload keeps a failed removal
  // from throwing.
  EXPECT_TRUE(cat.close().ok());
  ui::use_backend(nullptr);
  std::filesystem::current_path(home_);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

bool CatalogueTest::run(const std::function<void()>& procedure) {
  try {
    procedure();
    return true;
  } catch (const ui::InputExhausted&) {
    // Only running out of keys is an expected end; other exceptions pass through to the test.
    return false;
  }
}

std::string CatalogueTest::row(int r) const {
  if (!vt->snapshots().empty()) return ui::VirtualTerminal::text(vt->snapshots().back(), r);
  return vt->text(r);
}

std::string CatalogueTest::cells(int r, int c, int width) const {
  if (!vt->snapshots().empty()) {
    return ui::VirtualTerminal::text(vt->snapshots().back(), r, c, width);
  }
  return vt->text(r, c, width);
}

std::u32string CatalogueTest::cell_chars(int r, int c, int width) const {
  const ui::Grid& g = vt->snapshots().empty() ? vt->shown() : vt->snapshots().back();
  std::u32string out;
  // Stops at the right edge, so the result can be shorter than width: from the last column with
  // width 3 it holds one character.
  for (int col = c; col < c + width && col <= ui::kCols; ++col) {
    const char32_t ch = g[r - 1][col - 1].ch;
    out += ch == ui::kWideTail ? kSecondHalf : ch;
  }
  return out;
}

ui::Colors CatalogueTest::colors(int r, int c) const {
  if (!vt->snapshots().empty()) return vt->snapshots().back()[r - 1][c - 1].colors;
  return vt->colors(r, c);
}

int CatalogueTest::find_row(const std::string& text) const {
  for (int r = 1; r <= ui::kRows; ++r) {
    if (row(r).find(text) != std::string::npos) return r;
  }
  return 0;
}

int CatalogueTest::find_col(int r, const std::string& text) const {
  const std::string line = row(r);
  const auto at = line.find(text);
  if (at == std::string::npos) return 0;
  // find counts bytes, columns count characters: in "é Title" the text "Title" starts at byte
  // offset 3, after two characters, so column 3.
  return static_cast<int>(data::char_count(std::string_view(line).substr(0, at))) + 1;
}

int32_t CatalogueTest::add_title(const std::string& title, int32_t number,
                                 const std::string& artist, const std::string& category,
                                 const std::string& media) {
  TitleRecord t;
  t.TITLE = title;
  t.TITLE_NO = number;
  t.ARTIST = artist;
  t.CATEGORY = category;
  t.MEDIA = media;
  t.NOISE_RED = "None";
  stop_unless_stored(cat.titles.add(t), "title \"" + title + "\"");
  return cat.titles.pointer();
}

int32_t CatalogueTest::add_song(int32_t title_no, int number, const std::string& song,
                                int32_t length, const std::string& author) {
  CutRecord c;
  c.TITLE_NO = title_no;
  // CUT_NO is eight bits wide, so number must lie within 0 to 255; 257 would be stored as 1.
  c.CUT_NO = static_cast<uint8_t>(number);
  c.SONG_TITLE = song;
  c.AUTHOR = author;
  c.LENGTH = length;
  stop_unless_stored(cat.songs.add(c), "song \"" + song + "\"");
  return cat.songs.pointer();
}

void CatalogueTest::add_artist(const std::string& a) {
  ArtistRecord r;
  r.ARTIST = a;
  stop_unless_stored(cat.artists.add(r), "artist \"" + a + "\"");
}

void CatalogueTest::add_category(const std::string& c) {
  CategoryRecord r;
  r.CATEGORY = c;
  stop_unless_stored(cat.categories.add(r), "category \"" + c + "\"");
}

void CatalogueTest::add_media(const std::string& m) {
  MediaRecord r;
  r.MEDIA = m;
  stop_unless_stored(cat.media.add(r), "medium \"" + m + "\"");
}

int CatalogueTest::songs_of(int32_t title_no) {
  // Reads the songs of every title, adding 1 for a match and 0 otherwise.
  int count = 0;
  cat.songs.set_record_order();
  CutRecord song;
  while (cat.songs.next(song).ok()) count += song.TITLE_NO == title_no;
  return count;
}

std::vector<std::string> CatalogueTest::titles_in_order() {
  std::vector<std::string> out;
  cat.titles.set(TitleRecord::TITLE_KEY);
  TitleRecord t;
  while (cat.titles.next(t).ok()) out.push_back(t.TITLE.str());
  return out;
}

}  // namespace kv::test
