// The typed record file: records in and out as values, statuses returned.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/catalogue.hpp"
#include "data/file.hpp"
#include "data/records.hpp"
#include "fixture.hpp"

namespace kv::data {
namespace {

using testing::StoreTest;

class FileValues : public StoreTest {
 protected:
  File<TitleRecord> titles;
  void SetUp() override {
    const Status created = titles.create();
    ASSERT_TRUE(created.ok()) << created.text();
  }
  int32_t add(const std::string& title, int32_t no) {
    TitleRecord t;
    t.TITLE = title;
    t.TITLE_NO = no;
    const Status s = titles.add(t);
    EXPECT_TRUE(s.ok()) << s.text();
    return titles.pointer();
  }
  TitleRecord read(int32_t recno) {
    TitleRecord t;
    const Status s = titles.get(recno, t);
    EXPECT_TRUE(s.ok()) << s.text();
    return t;
  }
};

// A failed read returns its status and leaves the caller's record exactly as it was, for
// every kind of read.
TEST_F(FileValues, AFailedReadLeavesTheRecordAlone) {
  add("Only", 1);
  TitleRecord scratch;
  struct Case {
    const char* name;
    std::function<void()> position;  // where the sequence is before the read
    std::function<Status(TitleRecord&)> read;
    int code;
  };
  const Case cases[] = {
      {"get of a missing number", [] {}, [&](TitleRecord& r) { return titles.get(9, r); },
       RECORD_NOT_FOUND},
      {"get by a key value no record has", [] {},
       [&](TitleRecord& r) { return titles.get(TitleRecord::TITLE_NO_KEY, r); }, RECORD_NOT_FOUND},
      {"next past the end",
       [&] {
         titles.set(TitleRecord::TITLE_KEY);
         EXPECT_TRUE(titles.next(scratch).ok());
       },
       [&](TitleRecord& r) { return titles.next(r); }, RECORD_NOT_AVAILABLE},
      {"previous before the start",
       [&] {
         titles.set(TitleRecord::TITLE_KEY);
         EXPECT_TRUE(titles.previous(scratch).ok());
       },
       [&](TitleRecord& r) { return titles.previous(r); }, RECORD_NOT_AVAILABLE},
  };
  for (const Case& c : cases) {
    TitleRecord r;
    r.TITLE = "kept";
    r.TITLE_NO = 77;  // a number no title has: the read by key finds nothing
    c.position();
    const Status s = c.read(r);
    EXPECT_EQ(s.code(), c.code) << c.name;
    EXPECT_FALSE(s.text().empty()) << c.name;
    EXPECT_EQ(r.TITLE.str(), "kept") << c.name;
    EXPECT_EQ(r.TITLE_NO, 77) << c.name;
  }
}

// A read by key takes the key value from the record it fills.
TEST_F(FileValues, AReadByKeyFindsTheRecordOfItsValue) {
  add("First", 1);
  const int32_t second = add("Second", 2);
  TitleRecord probe;
  probe.TITLE_NO = 2;
  ASSERT_TRUE(titles.get(TitleRecord::TITLE_NO_KEY, probe).ok());
  EXPECT_EQ(probe.TITLE.str(), "Second");
  EXPECT_EQ(titles.pointer(), second);
}

// A record rewritten or deleted by its number is that record, whichever was read last.
TEST_F(FileValues, WritesByNumberTouchThatRecordOnly) {
  const int32_t a = add("Alpha", 1);
  const int32_t b = add("Beta", 2);
  read(b);  // b is the current record now
  TitleRecord changed = read(a);
  changed.TITLE = "Alpha Changed";
  read(b);
  ASSERT_TRUE(titles.put(a, changed).ok());
  EXPECT_EQ(read(a).TITLE.str(), "Alpha Changed");
  EXPECT_EQ(read(b).TITLE.str(), "Beta");

  ASSERT_TRUE(titles.remove(a).ok());
  TitleRecord gone;
  EXPECT_EQ(titles.get(a, gone).code(), RECORD_NOT_FOUND);
  EXPECT_EQ(read(b).TITLE.str(), "Beta");
  EXPECT_EQ(titles.records(), 1);

  // A number that names no record is refused and nothing changes.
  EXPECT_EQ(titles.put(a, changed).code(), RECORD_NOT_FOUND);
  EXPECT_EQ(titles.remove(a).code(), RECORD_NOT_FOUND);
  EXPECT_EQ(titles.records(), 1);
}

// The duplicate test counts every record but the one named: none for a new record, even
// when the last record read holds the value.
TEST_F(FileValues, DuplicateLeavesOutOnlyTheRecordNamed) {
  const int32_t a = add("Alpha", 1);
  add("Beta", 2);
  TitleRecord same_number;
  same_number.TITLE_NO = 1;
  read(a);
  EXPECT_TRUE(titles.duplicate(TitleRecord::TITLE_NO_KEY, same_number, 0)) << "a new record";
  EXPECT_FALSE(titles.duplicate(TitleRecord::TITLE_NO_KEY, same_number, a)) << "record a itself";
  TitleRecord beta_number;
  beta_number.TITLE_NO = 2;
  EXPECT_TRUE(titles.duplicate(TitleRecord::TITLE_NO_KEY, beta_number, a)) << "a taking b's number";
}

// A cleared record sorts before (Lowest) or after (Highest) every stored value of a key,
// so that a sequence set at it starts at the first or the last entry.
TEST_F(FileValues, ClearedRecordsAreTheEndsOfEveryKey) {
  add("", 1);  // the lowest title there can be
  add("\xF4\x8F\xBF\xBF", 2);
  add("M", 3);
  TitleRecord r;
  titles.set_at(TitleRecord::TITLE_KEY, cleared<TitleRecord>(Fill::Lowest));
  ASSERT_TRUE(titles.next(r).ok());
  EXPECT_EQ(r.TITLE_NO, 1);
  titles.set_at(TitleRecord::TITLE_KEY, cleared<TitleRecord>(Fill::Highest));
  ASSERT_TRUE(titles.previous(r).ok());
  EXPECT_EQ(r.TITLE_NO, 2);
  EXPECT_EQ(cleared<TitleRecord>().TITLE.str(), "");
  EXPECT_EQ(cleared<TitleRecord>().TOTAL_LENGTH, 0);
}

// Two catalogues in one process: each owns its directory's files and store, so a record
// added in one is not in the other, and a unit rolled back in one leaves the other's
// committed change.
TEST(Catalogues, TwoInOneProcessKeepTheirRecordsApart) {
  testing::TempDir root;
  std::filesystem::create_directories("a");
  std::filesystem::create_directories("b");
  Catalogue a("a"), b("b");
  for (Catalogue* c : {&a, &b}) {
    for (Table* t : c->tables()) {
      const Status s = t->create();
      ASSERT_TRUE(s.ok()) << c->store().directory() << "/" << t->layout().file << ": " << s.text();
    }
  }
  TitleRecord t;
  t.TITLE = "Only in a";
  t.TITLE_NO = 1;
  ASSERT_TRUE(a.titles.add(t).ok());
  {
    AtomicUnit unit(b.store());
    TitleRecord other;
    other.TITLE = "Taken back in b";
    other.TITLE_NO = 1;
    ASSERT_TRUE(b.titles.add(other).ok());
  }  // not committed: rolled back
  EXPECT_EQ(a.titles.records(), 1);
  EXPECT_EQ(b.titles.records(), 0);
  TitleRecord read;
  ASSERT_TRUE(a.titles.get(a.titles.pointer(), read).ok());
  EXPECT_EQ(read.TITLE.str(), "Only in a");
  EXPECT_TRUE(std::filesystem::exists("a/KVTITLE.DAT"));
  EXPECT_TRUE(std::filesystem::exists("b/KVTITLE.DAT"));
  EXPECT_FALSE(std::filesystem::exists("KVTITLE.DAT")) << "nothing in the current directory";
  EXPECT_TRUE(a.close().ok());
  EXPECT_TRUE(b.close().ok());
}

// A list field (catalogue numbers, tags) holds its values a line each: blanks around a
// value and blank values go, a value is cut to its width, a repeat (as keys compare) and
// values past the count are left out, and what was cut or left out is counted.
TEST(ListFields, ValuesGoInALineEachAndComeBackAsTheyWent) {
  struct Case {
    const char* name;
    std::vector<std::string> values;
    int width, count;
    std::string field;
    int dropped;
  };
  const Case cases[] = {
      {"plain", {"SD 7200", "K 50019"}, 30, 10, "SD 7200\nK 50019", 0},
      {"blanks", {"  live ", "", "   ", "rock"}, 30, 10, "live\nrock", 0},
      {"cut", {"abcdefgh"}, 5, 10, "abcde", 1},
      {"repeat", {"Rock", "rock", "ROCK "}, 30, 10, "Rock", 0},
      {"too many", {"a", "b", "c"}, 30, 2, "a\nb", 1},
      {"wide characters count as characters", {"東京レコード"}, 3, 10, "東京レ", 1},
  };
  for (const Case& c : cases) {
    int dropped = -1;
    const std::string field = list_field(c.values, c.width, c.count, &dropped);
    EXPECT_EQ(field, c.field) << c.name;
    EXPECT_EQ(dropped, c.dropped) << c.name;
    std::vector<std::string> expected;
    for (const std::string& line : list_values(c.field)) expected.push_back(line);
    EXPECT_EQ(list_values(field), expected) << c.name;
  }
  EXPECT_EQ(list_values("\n a \n\nb\n"), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace kv::data
