// Titles files written by earlier versions, which kept every key component in a column
// of the row (blank-padded, later trimmed): opening one reports 46, and the rebuild
// converts it to the present form with every record, its key orders and its indexes as
// a file written now would hold them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/fold.hpp"
#include "data/file.hpp"
#include "data/records.hpp"
#include "support/bound_file.hpp"
#include "data/schema.hpp"
#include "fixture.hpp"

namespace kv::data {
using kv::test::BoundFile;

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

// The key column of component `part` of key `key`, as earlier versions kept it in the
// row beside the fields.
std::string old_column(int key, int part) {
  return "\"K" + std::to_string(key) + "_" + std::to_string(part) + "\"";
}

// An earlier version's form of the text keys: the folded text blank-padded to its width
// (no key form recorded), or key_text() (recorded as "trimmed-units/v3"), both held in
// key columns of the row with indexes on those columns.
struct Previous {
  const char* name;
  std::string fold;     // the folding rule it recorded
  const char* keyform;  // nullptr: none recorded
  std::string (*key)(const std::string& v, int width);
  int shrink;  // the converted file is at most shrink/8 of the size of this version's
};

std::string padded_key(const std::string& v, int width) {
  std::string k = base::fold(v);
  const std::size_t chars = char_count(k);
  if (chars < static_cast<std::size_t>(width)) k.append(static_cast<std::size_t>(width) - chars, ' ');
  return k;
}

std::string trimmed_key(const std::string& v, int width) { return detail::key_text(v, width); }

const Previous kPrevious[] = {
    {"blank-padded", base::fold_rule() + "/pad-utf8/v2", nullptr, padded_key, 5},
    {"trimmed, in key columns", base::fold_rule(), "trimmed-units/v3", trimmed_key, 6},
};

// The file as that version wrote it: its tables and indexes, its folding rule and key
// form, each key component in its key column.
void write_previous_version(const Previous& v) {
  const Layout& l = TitleRecord::layout();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(l.path().c_str(), &db), SQLITE_OK);
  ASSERT_NO_FATAL_FAILURE(
      exec(db, "PRAGMA application_id=" + std::to_string(detail::kApplicationId)));
  ASSERT_NO_FATAL_FAILURE(
      exec(db, "CREATE TABLE meta (name TEXT PRIMARY KEY, value TEXT NOT NULL)"));
  std::string table = "CREATE TABLE records (recno INTEGER PRIMARY KEY";
  for (std::size_t i = 0; i < l.columns.size(); ++i) {
    table += ", " + detail::field_column(l, static_cast<int>(i)) +
             (detail::is_text(l.columns[i].kind) ? " TEXT NOT NULL DEFAULT ''" : " INTEGER NOT NULL DEFAULT 0");
  }
  for (std::size_t k = 0; k < l.keys.size(); ++k) {
    for (std::size_t j = 0; j < l.keys[k].parts.size(); ++j) {
      const bool text = detail::is_text(l.columns[static_cast<std::size_t>(l.keys[k].parts[j])].kind);
      table += ", " + old_column(static_cast<int>(k), static_cast<int>(j)) +
               (text ? " BLOB NOT NULL DEFAULT x''" : " INTEGER NOT NULL DEFAULT 0");
    }
  }
  ASSERT_NO_FATAL_FAILURE(exec(db, table + ")"));
  for (std::size_t k = 0; k < l.keys.size(); ++k) {
    std::string index = "CREATE INDEX " + detail::index_name(l, static_cast<int>(k)) + " ON records (";
    for (std::size_t j = 0; j < l.keys[k].parts.size(); ++j)
      index += (j ? ", " : "") + old_column(static_cast<int>(k), static_cast<int>(j));
    ASSERT_NO_FATAL_FAILURE(exec(db, index + ")"));
  }
  sqlite3_stmt* m = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO meta VALUES (?1, ?2)", -1, &m, nullptr), SQLITE_OK);
  std::vector<std::pair<std::string, std::string>> meta{
      {"format", detail::kFormat}, {"file", l.file}, {"fields", detail::fields_text(l)},
      {"keys", detail::keys_text(l)}, {"fold", v.fold}};
  if (v.keyform) meta.emplace_back("keyform", v.keyform);
  for (const auto& [name, value] : meta) {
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
  auto text = [&](int i, const std::string& t) {
    sqlite3_bind_text(ins, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
  };
  auto key = [&](int i, const std::string& t, int width) {
    const std::string b = v.key(t, width);
    sqlite3_bind_blob(ins, i, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
  };
  auto add = [&](const Old& t) {
    sqlite3_bind_int(ins, 1, t.no);
    text(2, t.title);
    text(3, t.artist);
    text(4, t.category);
    key(5, t.title, 40);
    key(6, t.artist, 30);
    key(7, t.category, 20);
    key(8, "", 10);
    key(9, "", 4);
    ASSERT_EQ(sqlite3_step(ins), SQLITE_DONE);
    sqlite3_reset(ins);
  };
  ASSERT_NO_FATAL_FAILURE(exec(db, "BEGIN"));
  for (const Old& t : kTitles) ASSERT_NO_FATAL_FAILURE(add(t));
  // Enough titles for the file's size to show the keys' bytes.
  for (int n = 7; n <= kMany; ++n) {
    const std::string title = "Title " + std::to_string(n), artist = "Artist " + std::to_string(n % 50);
    ASSERT_NO_FATAL_FAILURE(add({title.c_str(), n, artist.c_str(), "Rock"}));
  }
  ASSERT_NO_FATAL_FAILURE(exec(db, "COMMIT"));
  sqlite3_finalize(ins);
  sqlite3_close(db);
}

std::vector<int32_t> order(BoundFile<TitleRecord>& f, KeyId key) {
  std::vector<int32_t> out;
  f.set(key);
  for (f.next(); f.error_code() == 0; f.next()) out.push_back(f.pointer());
  return out;
}

// The file's schema as SQLite keeps it, and its integrity check: the indexes compared
// with the table, each entry with the key kv_key() computes from its record.
std::vector<std::string> schema_and_check(const std::string& path) {
  std::vector<std::string> out;
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  EXPECT_EQ(detail::register_key_function(db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT type || ' ' || name || ': ' || ifnull(sql, '') FROM sqlite_schema "
                     "UNION ALL SELECT * FROM pragma_integrity_check",
                     -1, &s, nullptr);
  while (sqlite3_step(s) == SQLITE_ROW)
    out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

// The bytes of the search index's tables in the file at path (read through dbstat).
std::uintmax_t search_index_bytes(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  std::uintmax_t bytes = 0;
  if (sqlite3_prepare_v2(db, "SELECT coalesce(sum(pgsize), 0) FROM dbstat WHERE name LIKE 'kv_search%'",
                         -1, &s, nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW)
    bytes = static_cast<std::uintmax_t>(sqlite3_column_int64(s, 0));
  sqlite3_finalize(s);
  sqlite3_close(db);
  return bytes;
}

class Conversion : public StoreTest {};

TEST_F(Conversion, KeysOfEarlierVersionsAreRebuiltInThePresentForm) {
  for (const Previous& v : kPrevious) {
    SCOPED_TRACE(v.name);
    testing::TempDir old_dir;
    ASSERT_NO_FATAL_FAILURE(write_previous_version(v));
    const std::string path = TitleRecord::layout().path();
    const auto before = std::filesystem::file_size(path);
    TitleRecord tit;
    BoundFile<TitleRecord> f(tit);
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
    const std::vector<int32_t> by_ref = order(f, TitleRecord::REF_NO_KEY);
    for (const Old& t : kTitles) {
      tit.TITLE_NO = t.no;
      f.get(TitleRecord::TITLE_NO_KEY);
      EXPECT_EQ(f.error_code(), 0);
      EXPECT_EQ(tit.TITLE.str(), t.title);
      EXPECT_EQ(tit.ARTIST.str(), t.artist);
    }
    f.close();
    // The keys are kept in the indexes only: the file is smaller by far (beside the
    // search index it has gained).
    const auto index = search_index_bytes(path);
    EXPECT_GT(index, 0u);
    const auto after = std::filesystem::file_size(path) - index;
    EXPECT_LE(after * 8, before * static_cast<unsigned>(v.shrink))
        << before << " bytes before, " << after << " after";
    const std::vector<std::string> converted = schema_and_check(path);

    // The same titles written now, into a file of their own: the converted file has the
    // same schema, its indexes agree with its records, and its keys are in the same orders.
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
    EXPECT_EQ(order(f, TitleRecord::REF_NO_KEY), by_ref);
    f.close();
    EXPECT_EQ(schema_and_check(path), converted);
    ASSERT_FALSE(converted.empty());
    EXPECT_EQ(converted.back(), "ok");
    // The order of the present form: AB\x01, AB, AB  x, then Abbey Road twice (record order).
    const std::vector<int32_t> first(by_title.begin(), by_title.begin() + 5);
    EXPECT_EQ(first, (std::vector<int32_t>{4, 3, 5, 1, 2}));
  }
}

}  // namespace
}  // namespace kv::data
