// The status each store call returns: the store's code and text for every kind of
// failure, ok otherwise, and the same status in error_code()/error_text() while callers
// still look there.
#include "data/status.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <string>

#include "data/records.hpp"
#include "data/table.hpp"
#include "fixture.hpp"

namespace kv::data {
namespace {

using testing::kOk;
using testing::num;
using testing::txt;

// The row has a place for each column of the layout, but just the title and its number are filled.
// The number is a unique key, so adding title(2) twice is what brings about a duplicate.
Row title(int32_t no) {
  Row row(TitleRecord::layout().columns.size());
  row[0] = txt("Title " + std::to_string(no));
  row[1] = num(no);
  return row;
}

// The titles file of a case, made with n titles (numbered 1 up) and left open.
void make(Table& titles, int n) {
  // A failed ASSERT returns from this function alone. Callers with more steps to do wrap the call
  // in ASSERT_NO_FATAL_FAILURE; those that end with it leave that to the loop, which wraps
  // prepare.
  ASSERT_EQ(titles.create(), kOk);
  for (int i = 1; i <= n; ++i) ASSERT_EQ(titles.add(title(i)), kOk);
}

struct Case {
  const char* name;
  // The files of the case, in a directory of its own; songs is another file of the store.
  std::function<void(Table& titles, Table& songs)> prepare;
  // The call whose status is returned must be the last one made on titles, since error_code() is
  // compared with the same expectation afterwards.
  std::function<Status(Table& titles, Table& songs)> run;
  int code;
  const char* text;
};

TEST(Statuses, EachFailureReturnsItsCodeAndText) {
  const Case cases[] = {
      {"a missing file", [](Table&, Table&) {}, [](Table& t, Table&) { return t.open(); }, 2,
       "FILE NOT FOUND"},
      {"a file created over one that exists",
       [](Table& t, Table&) {
         ASSERT_NO_FATAL_FAILURE(make(t, 1));
         // Closed again so that create meets a file on disk and not a table that is already open.
         ASSERT_EQ(t.close(), kOk);
       },
       [](Table& t, Table&) { return t.create(); }, 5, "ACCESS DENIED"},
      {"a file opened inside a unit",
       [](Table& t, Table& songs) {
         ASSERT_NO_FATAL_FAILURE(make(t, 1));
         ASSERT_EQ(t.close(), kOk);
         // Songs stays open so that the store has something open when the unit begins; a file
         // cannot be attached inside a transaction.
         ASSERT_EQ(songs.create(), kOk);
       },
       [](Table& t, Table&) {
         // The unit is still open while open() runs: the returned status is built before the unit
         // is destroyed.
         AtomicUnit unit;
         return t.open();
       },
       5, "ACCESS DENIED"},
      {"a file that is no record file",
       [](Table&, Table&) { std::ofstream("KVTITLE.DAT") << std::string(600, 'x'); },
       [](Table& t, Table&) { return t.open(); }, 36, "INVALID DATA FILE"},
      {"a file whose key index is gone",
       [](Table& t, Table&) {
         ASSERT_NO_FATAL_FAILURE(make(t, 3));
         ASSERT_EQ(t.close(), kOk);
         // The record file is an SQLite database, so its index can be dropped directly, behind the
         // table's back, once the table is closed.
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open("KVTITLE.DAT", &db), SQLITE_OK);
         // EXPECT and not ASSERT, which would return before the connection is closed.
         EXPECT_EQ(sqlite3_exec(db, "DROP INDEX ARTIST_KEY", nullptr, nullptr, nullptr), SQLITE_OK);
         sqlite3_close(db);
       },
       [](Table& t, Table&) { return t.open(); }, 46, "KEY FILE MUST BE REBUILT"},
      {"a repeated title number", [](Table& t, Table&) { make(t, 2); },
       [](Table& t, Table&) { return t.add(title(2)); }, 40, "CREATES DUPLICATE KEY"},
      {"a change to another record's title number",
       [](Table& t, Table&) {
         ASSERT_NO_FATAL_FAILURE(make(t, 2));
         Row row;
         // After make the last record added, 2, is current, and rewriting it with its own number
         // would be no duplicate. Reading record 1 makes the 2 belong to another record.
         ASSERT_EQ(t.get(1, row), kOk);
       },
       [](Table& t, Table&) { return t.put(title(2)); }, 40, "CREATES DUPLICATE KEY"},
      {"a change without a current record",
       [](Table& t, Table&) {
         ASSERT_NO_FATAL_FAILURE(make(t, 2));
         Row row;
         // The failed read is what clears the current record left by make. The put then uses 9, a
         // number no title has, so the missing record is the one reason to fail.
         ASSERT_EQ(t.get(7, row), Status(RECORD_NOT_FOUND));
       },
       [](Table& t, Table&) { return t.put(title(9)); }, 33, "RECORD NOT AVAILABLE"},
      {"a removal without a current record", [](Table& t, Table&) { make(t, 0); },
       [](Table& t, Table&) { return t.remove(); }, 33, "RECORD NOT AVAILABLE"},
      {"no record of that number", [](Table& t, Table&) { make(t, 2); },
       [](Table& t, Table&) {
         Row row;
         return t.get(3, row);
       },
       35, "RECORD NOT FOUND"},
      {"no record of that key value", [](Table& t, Table&) { make(t, 2); },
       [](Table& t, Table&) {
         // The row carries the key value in: number 5 is sought among titles 1 and 2.
         Row row = title(5);
         return t.get(TitleRecord::TITLE_NO_KEY, row);
       },
       35, "RECORD NOT FOUND"},
      {"no entry at that position", [](Table& t, Table&) { make(t, 2); },
       [](Table& t, Table&) {
         Row row;
         // Two titles give positions 1 and 2 along the key, so 3 is the first one past the end.
         return t.get_entry(TitleRecord::TITLE_KEY, 3, row);
       },
       35, "RECORD NOT FOUND"},
      {"a read past the last entry",
       [](Table& t, Table&) {
         ASSERT_NO_FATAL_FAILURE(make(t, 1));
         ASSERT_EQ(t.set(TitleRecord::TITLE_KEY), kOk);
         Row row;
         // Reads the one title there is, so that the read in run starts from the last entry.
         ASSERT_EQ(t.next(row), kOk);
       },
       [](Table& t, Table&) {
         Row row;
         return t.next(row);
       },
       33, "RECORD NOT AVAILABLE"},
      {"a read before the first entry",
       [](Table& t, Table&) {
         ASSERT_NO_FATAL_FAILURE(make(t, 1));
         ASSERT_EQ(t.set(TitleRecord::TITLE_NO_KEY), kOk);
       },
       [](Table& t, Table&) {
         Row row;
         // From a fresh set, previous starts at the end of the key and reads the one title; the
         // second call then finds nothing before it.
         EXPECT_EQ(t.previous(row), kOk);
         return t.previous(row);
       },
       33, "RECORD NOT AVAILABLE"},
      {"a key the layout does not have", [](Table& t, Table&) { make(t, 1); },
       [](Table& t, Table&) { return t.set(KeyId{6}); }, 38, "INVALID KEY FILE"},
      {"a search along a key the layout does not have", [](Table& t, Table&) { make(t, 1); },
       [](Table& t, Table&) { return t.set_at(KeyId{-1}, title(1), 1); }, 38, "INVALID KEY FILE"},
      {"the position of no current record",
       [](Table& t, Table&) {
         ASSERT_NO_FATAL_FAILURE(make(t, 1));  // the record added is current until a failed read
         Row row;
         ASSERT_EQ(t.get(5, row), Status(RECORD_NOT_FOUND));
       },
       [](Table& t, Table&) {
         // Starts at a value the call would not give, so the 0 below shows that a failed call
         // still sets its result.
         int64_t at = -1;
         const Status s = t.key_pointer(TitleRecord::TITLE_KEY, at);
         EXPECT_EQ(at, 0);
         return s;
       },
       33, "RECORD NOT AVAILABLE"},
      {"a count of a closed file", [](Table&, Table&) {},
       [](Table& t, Table&) {
         // As with the key position, -1 makes it visible that the count is set to 0 on failure.
         int64_t n = -1;
         const Status s = t.records(n);
         EXPECT_EQ(n, 0);
         return s;
       },
       33, "RECORD NOT AVAILABLE"},
      {"a duplicate test on a closed file", [](Table&, Table&) {},
       [](Table& t, Table&) {
         // Starts true so that the false below must come from the failed call.
         bool found = true;
         const Status s = t.duplicate(TitleRecord::TITLE_KEY, title(1), found);
         EXPECT_FALSE(found);
         return s;
       },
       33, "RECORD NOT AVAILABLE"},
      {"a step of a closed file", [](Table&, Table&) {}, [](Table& t, Table&) { return t.skip(2); },
       33, "RECORD NOT AVAILABLE"},
      {"a rebuild of a closed file", [](Table&, Table&) {},
       [](Table& t, Table&) { return t.build_keys(); }, 33, "RECORD NOT AVAILABLE"},
      {"a record added after a failure",
       [](Table& t, Table&) {
         ASSERT_NO_FATAL_FAILURE(make(t, 1));
         // A refused add must leave no trace in the next status: the add in run returns 0 and an
         // empty text, and the polled error is cleared with it.
         ASSERT_EQ(t.add(title(1)), Status(CREATES_DUPLICATE_KEY));
       },
       [](Table& t, Table&) { return t.add(title(2)); }, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the tables, so it is destroyed after them. A new directory for each case
    // means that no case finds files of another.
    testing::TempDir dir;
    Table titles(TitleRecord::layout());
    Table songs(CutRecord::layout());
    ASSERT_NO_FATAL_FAILURE(c.prepare(titles, songs));
    const Status s = c.run(titles, songs);
    EXPECT_EQ(s.code(), c.code);
    EXPECT_EQ(s.text(), c.text);
    // Code 0 and ok() must agree; the last case is the one that checks the true side.
    EXPECT_EQ(s.ok(), c.code == 0);
    // The same status where the callers that poll still look.
    EXPECT_EQ(titles.error_code(), c.code);
    EXPECT_EQ(titles.error_text(), c.text);
  }
}

TEST(Statuses, ACommitReturnsTheFailureThatTookTheUnitBack) {
  testing::TempDir dir;
  Table titles(TitleRecord::layout());
  ASSERT_NO_FATAL_FAILURE(make(titles, 1));
  {
    AtomicUnit unit;
    ASSERT_EQ(titles.add(title(2)), kOk);
    // The refused add stores nothing, but the unit stays good: its first add of title 2 is
    // committed below.
    EXPECT_EQ(titles.add(title(2)), Status(CREATES_DUPLICATE_KEY)) << "an outcome: kept";
    EXPECT_EQ(unit.commit(), kOk);
    EXPECT_EQ(unit.error_code(), 0);
    EXPECT_EQ(unit.error_text(), "");
  }
  {
    AtomicUnit unit;
    ASSERT_EQ(titles.add(title(3)), kOk);
    // The layout has no key 9. Unlike the duplicate, this failure marks the unit, though title 3
    // itself was added without error.
    EXPECT_EQ(titles.set(KeyId{9}), Status(INVALID_KEY_FILE));  // a failure: dooms the unit
    const Status s = unit.commit();
    EXPECT_EQ(s, Status(INVALID_KEY_FILE));
    // The first commit has already ended the unit, so this one must give back the kept status and
    // not ok.
    EXPECT_EQ(unit.commit(), s) << "asked again, the same";
    EXPECT_EQ(unit.error_code(), s.code());
    EXPECT_EQ(unit.error_text(), "INVALID KEY FILE");
  }
  // Title 1 from make and title 2 from the first unit remain; title 3 went with the second.
  int64_t n = 0;
  ASSERT_EQ(titles.records(n), kOk);
  EXPECT_EQ(n, 2) << "the failed unit's record was taken back";
}

}  // namespace
}  // namespace kv::data
