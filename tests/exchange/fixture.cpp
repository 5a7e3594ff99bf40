/*
 * Gives each test a temporary folder holding a fresh catalogue, and reads results back as plain
 * values that can be compared. Imports and exports pass the folder's path to the library, while
 * code that opens a Catalogue itself first enters the folder through InDirectory, since the
 * Catalogue is given no path. Each read opens the data files, walks them in key order and closes
 * them again, so it sees what is stored on disk.
 */
#include "exchange/fixture.hpp"

#include <unistd.h>
#include <zip.h>

#include <fstream>
#include <sstream>

#include "data/clean_close.hpp"
#include "exchange/catalogue.hpp"

namespace kv::exchange::test {

using namespace data;
namespace fs = std::filesystem;

void ExchangeTest::SetUp() {
  // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
  // literal.
  char name[] = "/tmp/korven-exchange-XXXXXX";
  ASSERT_NE(::mkdtemp(name), nullptr);
  root = name;
  dir = root / "catalogue";
  ASSERT_TRUE(new_catalogue(dir));
}

void ExchangeTest::TearDown() {
  // With an error code, a failed removal does not throw out of the teardown. Removal starts at
  // root because a test may point dir elsewhere; if mkdtemp failed, root is still empty and
  // nothing is removed.
  std::error_code ec;
  fs::remove_all(root, ec);
}

::testing::AssertionResult ExchangeTest::new_catalogue(const fs::path& d) {
  fs::create_directories(d);
  InDirectory there(d);
  if (!there.ok()) return ::testing::AssertionFailure() << "cannot work in " << d;
  Catalogue cat;
  Status s = cat.settings_file.create();
  if (s.ok()) {
    SettingsRecord settings;
    settings.HEADING = "Test";
    s = cat.settings_file.add(settings);
  }
  // Closed even after a failed create or add; the earlier error is the one reported.
  const Status closed = cat.close();
  if (s.ok()) s = closed;
  if (!s.ok()) return ::testing::AssertionFailure() << "KVDEF in " << d << ": " << s.text();
  return ::testing::AssertionSuccess();
}

std::string ExchangeTest::write(const std::string& name, const std::string& bytes) {
  const fs::path p = root / name;
  // The temporary stream ends with this statement, so the bytes are flushed and the file closed
  // before its path is returned.
  std::ofstream(p, std::ios::binary) << bytes;
  return p.string();
}

std::string ExchangeTest::read(const fs::path& p) const {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

ImportResult ExchangeTest::import(const std::vector<std::string>& files, ImportOptions options) {
  return import_into(dir, files, options);
}

ImportResult ExchangeTest::import_into(const fs::path& catalogue, const std::vector<std::string>& files,
                                       ImportOptions options) {
  return import_files(catalogue, files, options);
}

std::string ExchangeTest::export_text(ExportFormat f, const fs::path& catalogue) {
  std::ostringstream out;
  const ExportResult r = export_catalogue(catalogue, f, out);
  EXPECT_TRUE(r.ok) << r.error;
  return out.str();
}

void ExchangeTest::with_files(const std::function<void(Catalogue&)>& f, const fs::path& catalogue) {
  InDirectory there(catalogue.empty() ? dir : catalogue);
  Catalogue cat;
  // FAIL returns from this function, so f never sees a catalogue that did not open.
  if (std::string e = open_data_files(cat); !e.empty()) FAIL() << e;
  f(cat);
  close_data_files(cat);
}

std::vector<StoredTitle> ExchangeTest::titles(const fs::path& catalogue) {
  std::vector<StoredTitle> all;
  InDirectory there(catalogue);
  Catalogue cat;
  if (std::string e = open_data_files(cat); !e.empty()) {
    // FAIL cannot be used in a function that returns a value, so the failure is recorded and an
    // empty list returned.
    ADD_FAILURE() << e;
    return all;
  }
  cat.titles.set(TitleRecord::TITLE_NO_KEY);
  for (TitleRecord title; cat.titles.next(title).ok();) all.push_back({title, {}});
  for (StoredTitle& t : all) {
    CutRecord from;
    from.TITLE_NO = t.title.TITLE_NO;
    // Starts at the title's lowest song position; the loop stops at the first record of another
    // title.
    from.CUT_NO = 0;
    cat.songs.set_at(CutRecord::TITLE_NO_KEY, from);
    for (CutRecord song; cat.songs.next(song).ok() && song.TITLE_NO == t.title.TITLE_NO;) {
      t.songs.push_back(song);
    }
    DetailRecord details;
    details.TITLE_NO = t.title.TITLE_NO;
    if (cat.details.get(DetailRecord::TITLE_NO_KEY, details).ok()) t.details = details;
    SongDetailRecord first;
    first.TITLE_NO = t.title.TITLE_NO;
    cat.song_details.set_at(SongDetailRecord::TITLE_NO_KEY, first);
    for (SongDetailRecord sd; cat.song_details.next(sd).ok() && sd.TITLE_NO == t.title.TITLE_NO;) {
      t.song_details.push_back(sd);
    }
    // Only the title number is known, so the rest takes its lowest values and the search starts
    // before the title's first loan.
    LoanRecord oldest = cleared<LoanRecord>(Fill::Lowest);
    oldest.TITLE_NO = t.title.TITLE_NO;
    cat.loans.set_at(LoanRecord::TITLE_NO_KEY, oldest);
    for (LoanRecord l; cat.loans.next(l).ok() && l.TITLE_NO == t.title.TITLE_NO;) t.loans.push_back(l);
  }
  close_data_files(cat);
  return all;
}

namespace {

// The entries of one lookup table in key order.
template <class R, int N>
std::vector<std::string> values(const fs::path& catalogue, File<R> Catalogue::*table,
                                Str<N> R::*field) {
  std::vector<std::string> v;
  InDirectory there(catalogue);
  Catalogue cat;
  if (std::string e = open_data_files(cat); !e.empty()) {
    ADD_FAILURE() << e;
    return v;
  }
  File<R>& file = cat.*table;
  file.set(KeyId{0});
  for (R entry; file.next(entry).ok();) v.push_back((entry.*field).str());
  close_data_files(cat);
  return v;
}

}  // namespace

std::vector<std::string> ExchangeTest::artists() {
  return values(dir, &Catalogue::artists, &ArtistRecord::ARTIST);
}
std::vector<std::string> ExchangeTest::categories() {
  return values(dir, &Catalogue::categories, &CategoryRecord::CATEGORY);
}
std::vector<std::string> ExchangeTest::media() {
  return values(dir, &Catalogue::media, &MediaRecord::MEDIA);
}

std::map<std::string, std::string> ExchangeTest::folder(const fs::path& catalogue) const {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(catalogue)) {
    // The record of clean closes is the store's note of the files' states, rewritten
    // whenever one of them is made or changed: no file of the catalogue.
    if (e.path().filename() == data::CleanClose::kFile) continue;
    // A digest of the bytes keeps a failing comparison readable.
    const std::string bytes = read(e.path());
    uint64_t h = 1469598103934665603ULL;
    // The unsigned char keeps bytes from 0x80 up from being sign-extended, and the product wraps
    // modulo 2^64. An empty file gives "0:1469598103934665603".
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ULL;
    files[e.path().filename().string()] = std::to_string(bytes.size()) + ":" + std::to_string(h);
  }
  return files;
}

std::string zipped(const std::string& name, const std::string& content) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &err);
  // zip_close gives up the archive's reference to this source; the extra one keeps the buffer
  // alive to be read back.
  zip_source_keep(out);
  zip_t* z = zip_open_from_source(out, ZIP_TRUNCATE, &err);
  // The zero leaves the bytes owned by content, which must last until zip_close has read them.
  zip_source_t* file = zip_source_buffer_create(content.data(), content.size(), 0, &err);
  zip_file_add(z, name.c_str(), file, ZIP_FL_ENC_UTF_8);
  zip_close(z);
  zip_source_open(out);
  // The archive's length is the offset at its end; reading then restarts from the beginning.
  zip_source_seek(out, 0, SEEK_END);
  const auto size = zip_source_tell(out);
  zip_source_seek(out, 0, SEEK_SET);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  zip_source_read(out, bytes.data(), static_cast<zip_uint64_t>(size));
  zip_source_close(out);
  zip_source_free(out);
  zip_error_fini(&err);
  return bytes;
}

std::vector<std::string> notice_texts(const ImportResult& r) {
  std::vector<std::string> v;
  for (const auto& n : r.notices) {
    const std::string where = n.place.text();
    // A notice without a place is its text alone, with no leading colon.
    v.push_back((where.empty() ? "" : where + ": ") + n.text);
  }
  return v;
}

}  // namespace kv::exchange::test
