// A titles file written by the version that stored text keys blank-padded to their full
// width: opening it reports 46, and the rebuild converts it to the present form with
// every record, its key order and its keys as a file written now would hold them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/fold.hpp"
#include "data/file.hpp"
#include "data/records.hpp"
#include "data/schema.hpp"
#include "fixture.hpp"

namespace kv::data {
namespace {

using testing::StoreTest;

struct Old {
  const char* title;
  int32_t no;
  const char* artist;
  const char* category;
};

constexpr int kMany = 3000;  // titles in the file, the six below among them

const Old kTitles[] = {
    {"Abbey Road", 1, "Beatles", "Rock"}, {"abbey road", 2, "beatles", "rock"},
    {"AB", 3, "", ""},                    {"AB\x01", 4, "Zoë", "Électro"},
    {"AB  x", 5, "Zoe", "Jazz"},          {"Zoë", 6, "Émile", "jazz"},
};

void exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK)
      << (err ? err : "") << " in " << sql;
}

// A text key component as the previous version stored it: the folded text blank-padded
// to its width.
std::string previous_key(const std::string& v, int width) {
  std::string k = base::fold(v);
  const std::size_t chars = char_count(k);
  if (chars < static_cast<std::size_t>(width)) k.append(static_cast<std::size_t>(width) - chars, ' ');
  return k;
}

// The file as the previous version wrote it: the same tables and indexes, its folding
// rule, no key form, each text key component padded.
void write_previous_version() {
  const Layout& l = TitleRecord::layout();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(l.path().c_str(), &db), SQLITE_OK);
  exec(db, "PRAGMA application_id=" + std::to_string(detail::kApplicationId));
  exec(db, "CREATE TABLE meta (name TEXT PRIMARY KEY, value TEXT NOT NULL)");
  exec(db, "CREATE TABLE " + detail::table_tail(l));
  for (int k = 0; k < static_cast<int>(l.keys.size()); ++k)
    exec(db, "CREATE INDEX " + detail::index_tail(l, k));
  sqlite3_stmt* m = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO meta VALUES (?1, ?2)", -1, &m, nullptr);
  for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
           {"format", detail::kFormat}, {"file", l.file}, {"fields", detail::fields_text(l)},
           {"keys", detail::keys_text(l)}, {"fold", base::fold_rule() + "/pad-utf8/v2"}}) {
    sqlite3_bind_text(m, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(m, 2, value.c_str(), -1, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(m), SQLITE_DONE);
    sqlite3_reset(m);
  }
  sqlite3_finalize(m);
  // Fields: TITLE, TITLE_NO, ARTIST, CATEGORY; the others empty. Keys: TITLE_KEY,
  // ARTIST_KEY, TITLE_NO_KEY, CAT_KEY, MEDIA_KEY, REF_NO_KEY.
  sqlite3_stmt* ins = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "INSERT INTO records (recno, \"TITLE\", \"TITLE_NO\", \"ARTIST\", "
                               "\"CATEGORY\", \"K0_0\", \"K1_0\", \"K2_0\", \"K3_0\", \"K3_1\", "
                               "\"K4_0\", \"K4_1\", \"K5_0\", \"K5_1\") "
                               "VALUES (?1, ?2, ?1, ?3, ?4, ?5, ?6, ?1, ?7, ?6, ?8, ?6, ?9, ?5)",
                               -1, &ins, nullptr),
            SQLITE_OK);
  auto text = [&](int i, const std::string& v) {
    sqlite3_bind_text(ins, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  };
  auto padded = [&](int i, const std::string& v, int width) {
    const std::string b = previous_key(v, width);
    sqlite3_bind_blob(ins, i, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
  };
  auto add = [&](const Old& t) {
    sqlite3_bind_int(ins, 1, t.no);
    text(2, t.title);
    text(3, t.artist);
    text(4, t.category);
    padded(5, t.title, 40);
    padded(6, t.artist, 30);
    padded(7, t.category, 20);
    padded(8, "", 10);
    padded(9, "", 4);
    ASSERT_EQ(sqlite3_step(ins), SQLITE_DONE);
    sqlite3_reset(ins);
  };
  exec(db, "BEGIN");
  for (const Old& t : kTitles) add(t);
  // Enough titles for the file's size to show the keys' bytes.
  for (int n = 7; n <= kMany; ++n) {
    const std::string title = "Title " + std::to_string(n), artist = "Artist " + std::to_string(n % 50);
    add({title.c_str(), n, artist.c_str(), "Rock"});
  }
  exec(db, "COMMIT");
  sqlite3_finalize(ins);
  sqlite3_close(db);
}

std::vector<int32_t> order(File<TitleRecord>& f, KeyId key) {
  std::vector<int32_t> out;
  f.set(key);
  for (f.next(); f.error_code() == 0; f.next()) out.push_back(f.pointer());
  return out;
}

// Every stored key column of every record, as the file holds them.
std::vector<std::string> stored_keys(sqlite3* db) {
  std::vector<std::string> out;
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT quote(\"K0_0\"), quote(\"K1_0\"), \"K2_0\", quote(\"K3_0\"), "
                     "quote(\"K3_1\"), quote(\"K4_0\"), quote(\"K4_1\"), quote(\"K5_0\"), "
                     "quote(\"K5_1\") FROM records ORDER BY recno",
                     -1, &s, nullptr);
  while (sqlite3_step(s) == SQLITE_ROW) {
    std::string row;
    for (int c = 0; c < 9; ++c) row += std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, c))) + " ";
    out.push_back(row);
  }
  sqlite3_finalize(s);
  return out;
}

class Conversion : public StoreTest {};

TEST_F(Conversion, PaddedKeysOfThePreviousVersionAreRebuiltInThePresentForm) {
  write_previous_version();
  const std::string path = TitleRecord::layout().path();
  const auto before = std::filesystem::file_size(path);
  TitleRecord tit;
  File<TitleRecord> f(tit);
  f.open();
  ASSERT_EQ(f.error_code(), KEY_FILE_MUST_BE_REBUILT);
  f.build_keys();
  ASSERT_EQ(f.error_code(), 0) << f.error_text();
  f.close();
  f.open();
  ASSERT_EQ(f.error_code(), 0) << "converted once, clean from then on";
  EXPECT_EQ(f.records(), kMany);
  const std::vector<int32_t> by_title = order(f, TitleRecord::TITLE_KEY);
  const std::vector<int32_t> by_category = order(f, TitleRecord::CAT_KEY);
  for (const Old& t : kTitles) {
    tit.TITLE_NO = t.no;
    f.get(TitleRecord::TITLE_NO_KEY);
    EXPECT_EQ(f.error_code(), 0);
    EXPECT_EQ(tit.TITLE.str(), t.title);
    EXPECT_EQ(tit.ARTIST.str(), t.artist);
  }
  f.close();
  // The keys take their bytes only: the file is smaller by far.
  const auto after = std::filesystem::file_size(path);
  EXPECT_LT(after * 3, before * 2) << before << " bytes before, " << after << " after";
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  const std::vector<std::string> converted = stored_keys(db);
  sqlite3_close(db);

  // The same titles written now, into a file of their own: the converted file holds the
  // same keys, in the same orders.
  testing::TempDir fresh;
  f.create();
  f.stream();
  for (int n = 1; n <= kMany; ++n) {
    f.clear();
    if (n <= static_cast<int>(std::size(kTitles))) {
      const Old& t = kTitles[n - 1];
      tit.TITLE = t.title;
      tit.ARTIST = t.artist;
      tit.CATEGORY = t.category;
    } else {
      tit.TITLE = "Title " + std::to_string(n);
      tit.ARTIST = "Artist " + std::to_string(n % 50);
      tit.CATEGORY = "Rock";
    }
    tit.TITLE_NO = n;
    f.add();
    ASSERT_EQ(f.error_code(), 0);
  }
  f.flush();
  EXPECT_EQ(order(f, TitleRecord::TITLE_KEY), by_title);
  EXPECT_EQ(order(f, TitleRecord::CAT_KEY), by_category);
  f.close();
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  EXPECT_EQ(stored_keys(db), converted);
  sqlite3_close(db);
  // The order of the padded form: AB\x01, AB, AB  x, then Abbey Road twice (record order).
  const std::vector<int32_t> first(by_title.begin(), by_title.begin() + 5);
  EXPECT_EQ(first, (std::vector<int32_t>{4, 3, 5, 1, 2}));
}

}  // namespace
}  // namespace kv::data
