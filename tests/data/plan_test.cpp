// Query plans: every statement the store keeps, and the key sample of the open check,
// reads along an index or by record number, never sorts, and scans only where it walks
// a whole key in order.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "data/connection.hpp"
#include "data/file.hpp"
#include "data/records.hpp"
#include "support/bound_file.hpp"
#include "data/schema.hpp"
#include "fixture.hpp"

namespace kv::data {
using kv::test::BoundFile;

namespace {

using testing::StoreTest;

std::vector<std::string> plan(sqlite3* db, const std::string& sql) {
  std::vector<std::string> out;
  sqlite3_stmt* s = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &s, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db) << " in " << sql;
  while (s && sqlite3_step(s) == SQLITE_ROW)
    out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 3)));
  sqlite3_finalize(s);
  return out;
}

// The opcodes of the statement's program, one per line.
std::vector<std::string> opcodes(sqlite3* db, const std::string& sql) {
  std::vector<std::string> out;
  sqlite3_stmt* s = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, ("EXPLAIN " + sql).c_str(), -1, &s, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db) << " in " << sql;
  while (s && sqlite3_step(s) == SQLITE_ROW)
    out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
  sqlite3_finalize(s);
  return out;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

// Whether a line of the plan holds `what` ("SCAN CONSTANT ROW", the row of a select
// without a table, is no scan).
bool has(const std::vector<std::string>& lines, const std::string& what) {
  for (const auto& l : lines)
    if (l.find(what) != std::string::npos && l != "SCAN CONSTANT ROW") return true;
  return false;
}

class Plans : public StoreTest {
 protected:
  TitleRecord tit;
  BoundFile<TitleRecord> titles{tit};
  void SetUp() override {
    titles.create();
    ASSERT_EQ(titles.error_code(), 0);
    for (int i = 1; i <= 30; ++i) {
      titles.clear();
      tit.TITLE = i % 3 ? "Title " + std::to_string(i) : std::string("Same");
      tit.TITLE_NO = i;
      tit.ARTIST = "Artist " + std::to_string(i % 4);
      tit.CATEGORY = i % 2 ? "Rock" : "Jazz";
      tit.MEDIA = "CD";
      tit.REF_NO = std::to_string(i % 5);
      titles.add();
      ASSERT_EQ(titles.error_code(), 0);
    }
  }
};

TEST_F(Plans, EveryKeptStatementSeeksAlongItsIndexAndNeverSorts) {
  // Every kind of read and write, along every key, so that each statement exists.
  for (int k = 0; k < static_cast<int>(TitleRecord::layout().keys.size()); ++k) {
    const KeyId key{k};
    titles.set(key);
    titles.next();
    titles.next();
    titles.previous();
    titles.set(key);
    titles.previous();
    titles.get(9);
    titles.set_at(key, titles.pointer());
    titles.next();
    titles.next();  // runs on into the next stage
    titles.previous();
    titles.get(9);
    titles.set_at(key);
    titles.previous();
    titles.get(9);
    titles.get(key);
    titles.get(12);
    EXPECT_GT(titles.key_pointer(key), 0);
    titles.get_entry(key, 5);
    titles.skip(3);
    titles.skip(-2);
  }
  titles.get(3);
  EXPECT_TRUE(titles.duplicate(TitleRecord::TITLE_KEY));
  tit.COMMENT = "changed";
  titles.put();
  titles.clear();
  tit.TITLE_NO = 99;
  titles.add();
  titles.remove();
  EXPECT_EQ(titles.records(), 30);

  sqlite3* db = detail::Connection::of(Store::current_directory())->db();
  std::vector<std::string> kept;
  for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
    kept.emplace_back(sqlite3_sql(s));
  // At least the three stages each way, the walks, the find, the duplicate test, the
  // entry, the count before an entry and the writes of one key.
  EXPECT_GE(kept.size(), 15u);
  int keyed = 0;
  for (const auto& sql : kept) {
    SCOPED_TRACE(sql);
    const std::vector<std::string> p = plan(db, sql);
    EXPECT_FALSE(has(p, "TEMP B-TREE")) << joined(p);
    const bool where = sql.find(" WHERE ") != std::string::npos;
    if (where) {
      EXPECT_FALSE(has(p, "SCAN")) << joined(p);
    }
    if (where && sql.find(detail::kKeyFunction) != std::string::npos) {
      ++keyed;
      EXPECT_TRUE(has(p, "USING INDEX") || has(p, "USING COVERING INDEX")) << joined(p);
    }
  }
  EXPECT_GT(keyed, 10);
}

// The schema a record file is attached as.
std::string schema_of(sqlite3* db, const std::string& file) {
  for (int i = 2; sqlite3_db_name(db, i); ++i) {
    const std::string path = sqlite3_db_filename(db, sqlite3_db_name(db, i));
    if (path.size() > file.size() && path.compare(path.size() - file.size(), file.size(), file) == 0)
      return sqlite3_db_name(db, i);
  }
  return "";
}

TEST_F(Plans, TheKeySampleOfTheOpenCheckReadsTheEndsOfEachIndexWithTheirStoredValues) {
  CutRecord cut;
  BoundFile<CutRecord> songs(cut);
  songs.create();
  ArtistRecord art;
  BoundFile<ArtistRecord> artists(art);
  artists.create();
  sqlite3* db = detail::Connection::of(Store::current_directory())->db();
  for (const Layout* l : {&TitleRecord::layout(), &CutRecord::layout(), &ArtistRecord::layout()}) {
    SCOPED_TRACE(l->file);
    const std::string schema = schema_of(db, "/" + l->path());
    ASSERT_FALSE(schema.empty());
    const std::vector<std::string> p = plan(db, detail::key_sample_sql(*l, schema, 3));
    EXPECT_FALSE(has(p, "TEMP B-TREE")) << joined(p);
    EXPECT_FALSE(has(p, "SEARCH")) << joined(p);
    int scans = 0;
    for (const auto& line : p) {
      // Each arm reads its subquery's rows ("SCAN (subquery-1)"); any other scan is one of
      // an index.
      if (line.find("SCAN") != std::string::npos && line.find("SCAN (subquery-") != 0) {
        ++scans;
        EXPECT_NE(line.find(" INDEX "), std::string::npos) << "a scan of the table: " << line;
      }
    }
    // Each key read from its two ends.
    EXPECT_EQ(scans, 2 * static_cast<int>(l->keys.size())) << joined(p);
    // The sampled key values are the ones stored in the index entries: the statement
    // reads them from the index cursors and calls no function (a value computed again
    // from the row would always agree with the record, and the check would see nothing).
    const std::vector<std::string> code = opcodes(db, detail::key_sample_sql(*l, schema, 3));
    EXPECT_FALSE(has(code, "Function")) << joined(code);
  }
}

}  // namespace
}  // namespace kv::data
