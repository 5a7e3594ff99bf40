// Key order: folding, blank padding, duplicates in record-number order, numbers and
// composite keys, read forward and backward through the real record layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "data/file.hpp"
#include "data/records.hpp"
#include "support/bound_file.hpp"
#include "fixture.hpp"
#include "support/stop.hpp"

namespace kv::data {
using kv::test::BoundFile;

namespace {

using testing::StoreTest;

template <class R>
std::vector<int32_t> forward(BoundFile<R>& f, KeyId key) {
  std::vector<int32_t> out;
  f.set(key);
  while (!f.at_end()) {
    f.next();
    EXPECT_EQ(f.error_code(), 0);
    if (f.error_code()) break;
    out.push_back(f.pointer());
  }
  f.next();
  EXPECT_EQ(f.error_code(), 33);
  return out;
}

template <class R>
std::vector<int32_t> backward(BoundFile<R>& f, KeyId key) {
  std::vector<int32_t> out;
  f.set(key);
  while (!f.at_start()) {
    f.previous();
    EXPECT_EQ(f.error_code(), 0);
    if (f.error_code()) break;
    out.push_back(f.pointer());
  }
  std::reverse(out.begin(), out.end());
  return out;
}

class KeyOrder : public StoreTest {
 protected:
  TitleRecord tit;
  BoundFile<TitleRecord> titles{tit};
  void SetUp() override {
    titles.create();
    ASSERT_EQ(titles.error_code(), 0) << titles.error_text();
  }
  int32_t add_title(const char* title, int32_t no, const char* category = "",
                    const char* artist = "") {
    titles.clear();
    tit.TITLE = title;
    tit.TITLE_NO = no;
    tit.CATEGORY = category;
    tit.ARTIST = artist;
    titles.add();
    if (titles.error_code() != 0)
      ::kv::test::stop_test(
          __FILE__, __LINE__,
          std::string("title ") + title + " was not stored: " + titles.error_text());
    return titles.pointer();
  }
  void expect_order(KeyId key, const std::vector<int32_t>& want) {
    EXPECT_EQ(forward(titles, key), want);
    EXPECT_EQ(backward(titles, key), want);
  }
};

TEST_F(KeyOrder, TextFoldsCaseAndAccentsOfEveryScriptAndKeepsDuplicatesInRecordOrder) {
  // Each title with the rank of its folded, blank-padded value. Keys compare folded to
  // small letters, so "_" (below "a") comes before the letters.
  struct Case {
    const char* title;
    int rank;
  } cases[] = {
      {"zed", 13},
      {"alpha", 9},
      {"\u00e9mile", 10},  // émile
      {"ALPHA", 9},
      {"AB!", 7},  // '!' sorts after the padding blank
      {"AB", 5},
      {"AB\x01", 2},      // a control character sorts before the padding blank
      {"AB  x", 6},       // blanks, then a letter: after the blanks of AB
      {"AB  \x01x", 4},   // blanks, then a control character: before them
      {"AB \x01", 3},     // fewer blanks before it: earlier still
      {"\u00c9MILE", 10},  // ÉMILE: same key value as émile
      {"Alpha   ", 9},
      {"\u00c1bc", 8},  // Ábc: among the a's
      {"Eve", 11},
      {"ZED", 13},
      {"", -1},            // blank sorts first
      {"\u00f7", 14},     // ÷ is no letter: above every letter of Latin-1
      {"\u00e0", 1},      // à folds to a
      {"Emile", 10},       // plain Emile too
      {"_x", 0},
      {"Stra\u00dfe", 12},  // Straße folds to strasse
      {"STRASSE", 12},
      {"\u03a9", 15},  // Ω folds to ω, above ÷
  };
  std::vector<std::pair<int, int32_t>> ranked;
  int no = 1;
  for (const auto& c : cases) ranked.push_back({c.rank, add_title(c.title, no++)});
  // Ties keep record-number order.
  std::stable_sort(ranked.begin(), ranked.end(), [](auto a, auto b) { return a.first < b.first; });
  std::vector<int32_t> want;
  for (auto [rank, rec] : ranked) want.push_back(rec);
  expect_order(TitleRecord::TITLE_KEY, want);
}

TEST_F(KeyOrder, NumbersSortAsNumbersWithNegativesFirst) {
  int32_t a = add_title("a", 7);
  int32_t b = add_title("b", -1);
  int32_t c = add_title("c", 0);
  int32_t d = add_title("d", INT32_MAX);
  int32_t e = add_title("e", INT32_MIN);
  int32_t f = add_title("f", 256);
  expect_order(TitleRecord::TITLE_NO_KEY, {e, b, c, a, f, d});
}

TEST_F(KeyOrder, CompositeKeyOrdersByCategoryThenArtistThenRecord) {
  int32_t r1 = add_title("t1", 1, "Rock", "b");
  int32_t r2 = add_title("t2", 2, "jazz", "Zappa");
  int32_t r3 = add_title("t3", 3, "ROCK", "a");
  int32_t r4 = add_title("t4", 4, "JAZZ", "armstrong");
  int32_t r5 = add_title("t5", 5, "rock", "B");
  int32_t r6 = add_title("t6", 6, "Jazz", "");
  expect_order(TitleRecord::CAT_KEY, {r6, r4, r2, r3, r1, r5});
}

TEST_F(KeyOrder, SongKeyOrdersByTitleNumberThenCutNumber) {
  CutRecord cut;
  BoundFile<CutRecord> cuts(cut);
  cuts.create();
  ASSERT_EQ(cuts.error_code(), 0);
  struct S {
    int32_t title;
    uint8_t no;
  } songs[] = {{2, 1}, {1, 255}, {-3, 4}, {1, 0}, {2, 0}, {1, 2}};
  std::vector<int32_t> rec;
  for (auto s : songs) {
    cuts.clear();
    cut.TITLE_NO = s.title;
    cut.CUT_NO = s.no;
    cuts.add();
    ASSERT_EQ(cuts.error_code(), 0) << cuts.error_text();
    rec.push_back(cuts.pointer());
  }
  std::vector<int32_t> want = {rec[2], rec[3], rec[5], rec[1], rec[4], rec[0]};
  EXPECT_EQ(forward(cuts, CutRecord::TITLE_NO_KEY), want);
  EXPECT_EQ(backward(cuts, CutRecord::TITLE_NO_KEY), want);
}

TEST_F(KeyOrder, EqualValuesGetByKeyFindsTheLowestRecordNumber) {
  add_title("other", 1);
  int32_t first = add_title("Same", 2);
  add_title("SAME", 3);
  titles.clear();
  tit.TITLE = "same";
  titles.get(TitleRecord::TITLE_KEY);
  ASSERT_EQ(titles.error_code(), 0);
  EXPECT_EQ(titles.pointer(), first);
  EXPECT_EQ(tit.TITLE, "Same");
  EXPECT_EQ(tit.TITLE_NO, 2);
}

TEST_F(KeyOrder, RecordOrderFollowsRecordNumbers) {
  std::vector<int32_t> want;
  for (int i = 0; i < 5; ++i) want.push_back(add_title("x", i + 1));
  titles.set_record_order();
  std::vector<int32_t> got;
  while (!titles.at_end()) {
    titles.next();
    got.push_back(titles.pointer());
  }
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace kv::data
