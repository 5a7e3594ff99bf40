// Figures over a record file: groups of a key's first component counted along its index,
// and a tally of one pass, against counts made here from the records as added.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "base/fold.hpp"
#include "data/connection.hpp"
#include "data/file.hpp"
#include "data/records.hpp"
#include "fixture.hpp"

namespace kv::data {
namespace {

using testing::StoreTest;

struct Added {
  std::string category;
  int16_t year;
  int32_t length;  // a time value
};

// Letter case and accents fold into one group; blank is a group of its own; the
// group's first record is the lowest record number, whatever the key order says.
const std::vector<Added> kTitles = {
    {"Rock", 1975, 10001},  {"Électro", 1984, 9001}, {"ROCK", 1979, 0},
    {"", 0, 100001},        {"electro", 1980, 1},    {"Jazz", 2001, 360001},
    {"rock", 1969, 6001},   {"Jazz", -5, 501},       {"Ｊａｚｚ", 2010, 101},
};

class Groups : public StoreTest {
 protected:
  File<TitleRecord> titles;
  void SetUp() override {
    ASSERT_TRUE(titles.create().ok());
    int32_t no = 0;
    for (const Added& a : kTitles) {
      TitleRecord t;
      t.TITLE = "Title";
      t.TITLE_NO = ++no;
      t.ARTIST = "Artist " + std::to_string(no % 3);
      t.CATEGORY = a.category;
      t.COPYRIGHT = a.year;
      t.TOTAL_LENGTH = a.length;
      ASSERT_TRUE(titles.add(t).ok());
    }
  }
  // What the groups should be: by folded category, in folded order, with the lowest
  // record number, the count and the seconds.
  static std::map<std::string, Group> expected() {
    std::map<std::string, Group> out;
    int32_t recno = 0;
    for (const Added& a : kTitles) {
      Group& g = out[base::fold(a.category)];
      ++recno;
      if (g.count == 0) g.first = recno;
      ++g.count;
      g.sum += a.length > 0 ? (a.length - 1) / 100 : 0;
    }
    return out;
  }
};

TEST_F(Groups, AKeyAnswersTheCountOfEachFoldedValueInKeyOrder) {
  std::vector<Group> got;
  ASSERT_TRUE(titles.table().key_groups(TitleRecord::CAT_KEY, 1, got).ok());
  const auto want = expected();
  ASSERT_EQ(got.size(), want.size());
  auto w = want.begin();
  for (const Group& g : got) {
    SCOPED_TRACE(w->first);
    EXPECT_EQ(g.first, w->second.first);
    EXPECT_EQ(g.count, w->second.count);
    ++w;
  }
  // Only the values shared by three records or more.
  ASSERT_TRUE(titles.table().key_groups(TitleRecord::CAT_KEY, 3, got).ok());
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].count, 3);  // jazz
  EXPECT_EQ(got[1].count, 3);  // rock
  EXPECT_LT(got[0].key, got[1].key);
}

TEST_F(Groups, ATallySumsConvertedSecondsPerFoldedTextAndPerBucket) {
  std::vector<Tally> by = {{.field = 3}, {.field = 8, .bucket = 10}};
  int64_t total = 0;
  ASSERT_TRUE(titles.table().tally(by, 7, Measure::TimeSeconds, total).ok());
  // 100 + 90 + 0 + 1000 + 0 + 3600 + 60 + 5 + 1 seconds: never the stored values' sum.
  EXPECT_EQ(total, 4856);
  const auto want = expected();
  ASSERT_EQ(by[0].groups.size(), want.size());
  std::vector<Group> counted;
  ASSERT_TRUE(titles.table().key_groups(TitleRecord::CAT_KEY, 1, counted).ok());
  auto w = want.begin();
  for (std::size_t i = 0; i < by[0].groups.size(); ++i, ++w) {
    const Group& g = by[0].groups[i];
    SCOPED_TRACE(w->first);
    EXPECT_EQ(g.first, w->second.first);
    EXPECT_EQ(g.count, w->second.count);
    EXPECT_EQ(g.sum, w->second.sum);
    EXPECT_EQ(g.key, counted[i].key) << "the key's own value";
  }
  // Decades, rounded down (a year before 0 is in the decade -10..-1).
  std::vector<std::pair<int64_t, int64_t>> decades;
  for (const Group& g : by[1].groups) decades.emplace_back(g.bucket, g.count);
  EXPECT_EQ(decades, (std::vector<std::pair<int64_t, int64_t>>{
                         {-1, 1}, {0, 1}, {196, 1}, {197, 2}, {198, 2}, {200, 1}, {201, 1}}));
}

TEST_F(Groups, SongLengthsAreSecondsWithTheirCarry) {
  // 1:40 and 1:30 are 100 and 90 seconds (3:10), not 270; 3:75 carries to 4:15.
  for (const auto& [stored, seconds] : std::vector<std::pair<int64_t, int64_t>>{
           {140, 100}, {130, 90}, {375, 255}, {0, 0}, {5, 5}, {9959, 5999}}) {
    EXPECT_EQ(measured(Measure::LengthSeconds, stored), seconds) << stored;
  }
  EXPECT_EQ(measured(Measure::TimeSeconds, 0), 0);
  EXPECT_EQ(measured(Measure::TimeSeconds, 19001), 190);
}

// A sum over one value of a key is made in SQL: each length converted as measured()
// converts it (carries, lengths of more than four digits, a minus sign), never the stored
// values added; the records of other values are left out.
TEST_F(Groups, ASumOfOneKeyValueConvertsEachValueAsMeasuredDoes) {
  File<CutRecord> songs;
  ASSERT_TRUE(songs.create().ok());
  const std::vector<int32_t> lengths = {140, 130, 375, 0, 5, 9959, 12345, -45, -1234, 10000,
                                        99999999, INT32_MIN, INT32_MAX, 60, 99};
  int64_t seconds = 0, timed = 0;
  uint8_t no = 0;
  for (int32_t l : lengths) {
    CutRecord c;
    c.TITLE_NO = 7;
    c.CUT_NO = ++no;
    c.LENGTH = l;
    ASSERT_TRUE(songs.add(c).ok());
    seconds += measured(Measure::LengthSeconds, l);
    timed += l != 0;
    c.TITLE_NO = 8;  // a neighbour's songs
    ASSERT_TRUE(songs.add(c).ok());
  }
  CutRecord of = cleared<CutRecord>();
  of.TITLE_NO = 7;
  int64_t sum = -1, counted = -1;
  ASSERT_TRUE(songs.sum_of(CutRecord::TITLE_NO_KEY, of, &CutRecord::LENGTH, Measure::LengthSeconds,
                           sum, counted)
                  .ok());
  EXPECT_EQ(sum, seconds);
  EXPECT_EQ(counted, timed);
  EXPECT_EQ(counted, static_cast<int64_t>(lengths.size()) - 1);

  // 1:40 + 1:30 is 3:10, and 3:75 adds 4:15.
  of.TITLE_NO = 9;
  for (int32_t l : {140, 130}) {
    CutRecord c;
    c.TITLE_NO = 9;
    c.CUT_NO = ++no;
    c.LENGTH = l;
    ASSERT_TRUE(songs.add(c).ok());
  }
  ASSERT_TRUE(songs.sum_of(CutRecord::TITLE_NO_KEY, of, &CutRecord::LENGTH, Measure::LengthSeconds,
                           sum, counted)
                  .ok());
  EXPECT_EQ(sum, 190);
  CutRecord c;
  c.TITLE_NO = 9;
  c.CUT_NO = ++no;
  c.LENGTH = 375;
  ASSERT_TRUE(songs.add(c).ok());
  ASSERT_TRUE(songs.sum_of(CutRecord::TITLE_NO_KEY, of, &CutRecord::LENGTH, Measure::LengthSeconds,
                           sum, counted)
                  .ok());
  EXPECT_EQ(sum, 445);
  EXPECT_EQ(counted, 3);
  of.TITLE_NO = 10;  // no songs at all
  ASSERT_TRUE(songs.sum_of(CutRecord::TITLE_NO_KEY, of, &CutRecord::LENGTH, Measure::LengthSeconds,
                           sum, counted)
                  .ok());
  EXPECT_EQ(sum, 0);
  EXPECT_EQ(counted, 0);
}

TEST_F(Groups, ASumOfOneTextValueTakesItsFoldedGroupInTimeSeconds) {
  // "Rock", "ROCK" and "rock": 10001, 0 and 6001 are 100 + 0 + 60 seconds, two timed.
  TitleRecord of = cleared<TitleRecord>();
  of.CATEGORY = "rOcK";
  int64_t sum = -1, counted = -1;
  ASSERT_TRUE(titles.sum_of(TitleRecord::CAT_KEY, of, &TitleRecord::TOTAL_LENGTH,
                            Measure::TimeSeconds, sum, counted)
                  .ok());
  EXPECT_EQ(sum, 160);
  EXPECT_EQ(counted, 2);
  // A text field cannot be summed; a closed file says so.
  EXPECT_FALSE(titles.sum_of(TitleRecord::CAT_KEY, of, &TitleRecord::TITLE, Measure::TimeSeconds,
                             sum, counted)
                   .ok());
  ASSERT_TRUE(titles.close().ok());
  EXPECT_EQ(titles.sum_of(TitleRecord::CAT_KEY, of, &TitleRecord::TOTAL_LENGTH,
                          Measure::TimeSeconds, sum, counted)
                .code(),
            RECORD_NOT_AVAILABLE);
}

// The counts are the index's alone: every statement key_groups runs goes along the key's
// index, and its program reads no column of the records table (the index's entry
// holds the key value; the record is never fetched).
TEST_F(Groups, KeyGroupsReadTheIndexAloneAndNeverTheRecords) {
  sqlite3* db = detail::Connection::of(Store::current_directory())->db();
  std::vector<std::string> statements;
  sqlite3_trace_v2(
      db, SQLITE_TRACE_STMT,
      [](unsigned, void* into, void* stmt, void*) {
        char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
        if (sql) static_cast<std::vector<std::string>*>(into)->emplace_back(sql);
        sqlite3_free(sql);
        return 0;
      },
      &statements);
  std::vector<Group> got;
  const Status s = titles.table().key_groups(TitleRecord::CAT_KEY, 1, got);
  sqlite3_trace_v2(db, 0, nullptr, nullptr);
  ASSERT_TRUE(s.ok());
  ASSERT_GE(statements.size(), got.size() * 2) << "a seek and a count for each value";
  auto rows = [db](const std::string& sql) {
    std::vector<std::vector<std::string>> out;
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
    while (st && sqlite3_step(st) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        const unsigned char* t = sqlite3_column_text(st, c);
        row.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
      }
      out.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    return out;
  };
  const std::string schema = statements.front().substr(statements.front().find(" FROM ") + 6, 3);
  const auto root = rows("SELECT rootpage FROM " + schema + ".sqlite_schema WHERE name = 'records'");
  ASSERT_EQ(root.size(), 1u);
  for (const std::string& sql : statements) {
    SCOPED_TRACE(sql);
    for (const auto& step : rows("EXPLAIN QUERY PLAN " + sql)) {
      // Along the index (the first value: its first entry, LIMIT 1), never sorting.
      EXPECT_NE(step.at(3).find(" USING INDEX CAT_KEY"), std::string::npos) << step.at(3);
      EXPECT_EQ(step.at(3).find("TEMP B-TREE"), std::string::npos) << step.at(3);
    }
    // EXPLAIN rows: addr, opcode, p1, p2, ...
    const auto program = rows("EXPLAIN " + sql);
    std::vector<std::string> table_cursors;
    for (const auto& op : program)
      if (op.at(1) == "OpenRead" && op.at(3) == root[0][0]) table_cursors.push_back(op.at(2));
    ASSERT_FALSE(table_cursors.empty());
    for (const auto& op : program) {
      const bool on_table =
          std::find(table_cursors.begin(), table_cursors.end(), op.at(2)) != table_cursors.end();
      EXPECT_FALSE(on_table && (op.at(1) == "Column" || op.at(1) == "SeekRowid" ||
                                op.at(1) == "NotExists" || op.at(1) == "Rewind"))
          << op.at(1) << " on the records table";
    }
  }
}

TEST_F(Groups, AClosedFileOrAFieldItDoesNotHaveFails) {
  std::vector<Tally> by = {{.field = 99}};
  int64_t total = 0;
  EXPECT_FALSE(titles.table().tally(by, 7, Measure::TimeSeconds, total).ok());
  by = {{.field = 3, .bucket = 10}};  // a text field cannot be bucketed
  EXPECT_FALSE(titles.table().tally(by, 7, Measure::TimeSeconds, total).ok());
  ASSERT_TRUE(titles.close().ok());
  std::vector<Group> got;
  EXPECT_EQ(titles.table().key_groups(TitleRecord::CAT_KEY, 1, got).code(), RECORD_NOT_AVAILABLE);
}

}  // namespace
}  // namespace kv::data
