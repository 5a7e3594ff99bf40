// Keys deferred during a long run of adds and built again afterwards.
#include <gtest/gtest.h>

#include "data/file.hpp"
#include "data/records.hpp"
#include "support/bound_file.hpp"
#include "fixture.hpp"

namespace kv::data {
using kv::test::BoundFile;

namespace {

using testing::kOk;
using testing::StoreTest;

// Every test works through the one record buffer `cut`: `add()` fills it and a walk over a key
// overwrites it.
class Bulk : public StoreTest {
 protected:
  CutRecord cut;
  BoundFile<CutRecord> cuts{cut};
  void SetUp() override { ASSERT_EQ(cuts.table().create(), kOk); }
  // An `ASSERT` here returns from `add()` alone, so callers wrap the call in
  // `ASSERT_NO_FATAL_FAILURE` to stop the test as well.
  void add(int32_t title, uint8_t no, const char* song) {
    cuts.clear();
    cut.TITLE_NO = title;
    cut.CUT_NO = no;
    cut.SONG_TITLE = song;
    cuts.add();
    ASSERT_EQ(cuts.error_code(), 0) << cuts.error_text();
  }
  // Any non-zero code ends the walk, so a read that fails midway shows up as a list that is too
  // short.
  std::vector<std::string> by_song_title() {
    std::vector<std::string> v;
    cuts.set(CutRecord::CUT_KEY);
    for (cuts.next(); cuts.error_code() == 0; cuts.next()) v.push_back(cut.SONG_TITLE.str());
    return v;
  }
};

TEST_F(Bulk, DeferredKeysAreBuiltAgainAndTheFileOpensClean) {
  ASSERT_NO_FATAL_FAILURE(add(1, 1, "zebra"));
  AtomicUnit unit;
  // The list names the keys to keep, not those to defer: `TITLE_NO_KEY` goes on refusing
  // duplicates while `CUT_KEY`, which `by_song_title()` walks, is deferred.
  ASSERT_EQ(cuts.table().defer_keys({CutRecord::TITLE_NO_KEY}), kOk);
  ASSERT_NO_FATAL_FAILURE(add(1, 2, "apple"));
  ASSERT_NO_FATAL_FAILURE(add(2, 1, "mango"));
  // The kept unique key still refuses a repeated value.
  cuts.clear();
  // Title 1, cut 2 is already taken by "apple"; the count of 3 at the end shows this add left
  // nothing behind.
  cut.TITLE_NO = 1;
  cut.CUT_NO = 2;
  cuts.add();
  EXPECT_EQ(cuts.error_code(), CREATES_DUPLICATE_KEY);
  // A deferred key still reads right, by scanning.
  EXPECT_EQ(by_song_title(), (std::vector<std::string>{"apple", "mango", "zebra"}));
  ASSERT_EQ(cuts.table().build_deferred_keys(), kOk);
  ASSERT_EQ(unit.commit(), kOk);
  EXPECT_EQ(by_song_title(), (std::vector<std::string>{"apple", "mango", "zebra"}));
  cuts.close();
  EXPECT_EQ(cuts.table().open(), kOk) << "the rebuilt index is the one the file is checked for";
  EXPECT_EQ(cuts.records(), 3);
}

TEST_F(Bulk, ARolledBackUnitBringsTheKeysBack) {
  ASSERT_NO_FATAL_FAILURE(add(1, 1, "zebra"));
  {
    AtomicUnit unit;
    ASSERT_EQ(cuts.table().defer_keys({CutRecord::TITLE_NO_KEY}), kOk);
    // Added inside the unit, so "apple" goes with the rollback, while "zebra", added before it,
    // stays.
    ASSERT_NO_FATAL_FAILURE(add(1, 2, "apple"));
  }  // rolled back
  EXPECT_EQ(cuts.records(), 1);
  // Deferring again works: the file knows its keys are back.
  {
    AtomicUnit unit;
    EXPECT_EQ(cuts.table().defer_keys({CutRecord::TITLE_NO_KEY}), kOk);
    EXPECT_EQ(cuts.table().build_deferred_keys(), kOk);
    EXPECT_EQ(unit.commit(), kOk);
  }
  cuts.close();
  EXPECT_EQ(cuts.table().open(), kOk);
  EXPECT_EQ(by_song_title(), (std::vector<std::string>{"zebra"}));
}

}  // namespace
}  // namespace kv::data
