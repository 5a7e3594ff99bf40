#include "support/catalogue.hpp"

#include <unistd.h>

#include "app/app.hpp"
#include "app/settings_defaults.hpp"
#include "engine/session.hpp"
#include "support/stop.hpp"
#include "ui/window.hpp"

namespace kv::test {

using namespace data;

namespace {

// A record the fill helpers could not store ends the test.
template <class RecordFile>
void stop_unless_stored(const RecordFile& file, const std::string& what) {
  if (file.error_code() != 0)
    stop_test(__FILE__, __LINE__, what + " was not stored: " + file.error_text());
}

}  // namespace

void CatalogueTest::SetUp() {
  home_ = std::filesystem::current_path();
  char name[] = "/tmp/korven-test-XXXXXX";
  ASSERT_NE(::mkdtemp(name), nullptr);
  dir = name;
  std::filesystem::current_path(dir);
  KVDEF.create();
  ASSERT_EQ(KVDEF.error_code(), 0) << KVDEF.error_text();
  app::default_settings();
  DEF.HEADING = "Test Catalogue";
  KVDEF.add();
  for (Table* t : {&KVTITLE.table(), &KVCUT.table(), &KVART.table(), &KVCAT.table(),
                   &KVMEDIA.table()}) {
    t->create();
    ASSERT_EQ(t->error_code(), 0) << t->layout().file << ": " << t->error_text();
  }
  auto terminal = std::make_unique<ui::VirtualTerminal>();
  vt = terminal.get();
  ui::use_backend(std::move(terminal));
  ui::translate_off();
  ui::default_colors();
  ui::blank();
  ui::set_last_key(0);
  ui::set_overwrite_mode(false);
  GLO = Globals{};
  TIT = {};
  CUT = {};
  ART = {};
  CAT = {};
  MED = {};
}

void CatalogueTest::TearDown() {
  app::close_files();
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
  return static_cast<int>(data::char_count(std::string_view(line).substr(0, at))) + 1;
}

int32_t CatalogueTest::add_title(const std::string& title, int32_t number,
                                 const std::string& artist, const std::string& category,
                                 const std::string& media) {
  KVTITLE.clear();
  TIT.TITLE = title;
  TIT.TITLE_NO = number;
  TIT.ARTIST = artist;
  TIT.CATEGORY = category;
  TIT.MEDIA = media;
  TIT.NOISE_RED = "None";
  KVTITLE.add();
  stop_unless_stored(KVTITLE, "title \"" + title + "\"");
  const int32_t recno = KVTITLE.pointer();
  KVTITLE.clear();
  return recno;
}

int32_t CatalogueTest::add_song(int32_t title_no, int number, const std::string& song,
                                int32_t length, const std::string& author) {
  KVCUT.clear();
  CUT.TITLE_NO = title_no;
  CUT.CUT_NO = static_cast<uint8_t>(number);
  CUT.SONG_TITLE = song;
  CUT.AUTHOR = author;
  CUT.LENGTH = length;
  KVCUT.add();
  stop_unless_stored(KVCUT, "song \"" + song + "\"");
  const int32_t recno = KVCUT.pointer();
  KVCUT.clear();
  return recno;
}

void CatalogueTest::add_artist(const std::string& a) {
  KVART.clear();
  ART.ARTIST = a;
  KVART.add();
  stop_unless_stored(KVART, "artist \"" + a + "\"");
  KVART.clear();
}

void CatalogueTest::add_category(const std::string& c) {
  KVCAT.clear();
  CAT.CATEGORY = c;
  KVCAT.add();
  stop_unless_stored(KVCAT, "category \"" + c + "\"");
  KVCAT.clear();
}

void CatalogueTest::add_media(const std::string& m) {
  KVMEDIA.clear();
  MED.MEDIA = m;
  KVMEDIA.add();
  stop_unless_stored(KVMEDIA, "medium \"" + m + "\"");
  KVMEDIA.clear();
}

int CatalogueTest::songs_of(int32_t title_no) {
  int count = 0;
  KVCUT.clear(Fill::Lowest);
  KVCUT.set_record_order();
  for (;;) {
    KVCUT.next();
    if (KVCUT.error_code() != 0) break;
    count += CUT.TITLE_NO == title_no;
  }
  return count;
}

std::vector<std::string> CatalogueTest::titles_in_order() {
  std::vector<std::string> out;
  KVTITLE.clear(Fill::Lowest);
  KVTITLE.set(TIT.TITLE_KEY);
  for (;;) {
    KVTITLE.next();
    if (KVTITLE.error_code() != 0) break;
    out.push_back(TIT.TITLE.str());
  }
  KVTITLE.clear();
  return out;
}

}  // namespace kv::test
