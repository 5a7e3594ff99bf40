// A walk that reads only some fields: those named and the key's come back as stored, the
// others blank, in the same order; any positioning reads whole records again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/file.hpp"
#include "data/records.hpp"
#include "fixture.hpp"

namespace kv::data {
namespace {

using testing::kOk;
using testing::StoreTest;

class ReadOnly : public StoreTest {
 protected:
  File<TitleRecord> f;
  void SetUp() override {
    ASSERT_EQ(f.create(), kOk);
    // CAT_KEY order: Jazz/Bird (3), Rock/Abba (2), Rock/Zappa (1).
    const char* rows[][3] = {{"One", "Zappa", "Rock"}, {"Two", "Abba", "rock"}, {"Three", "Bird", "Jazz"}};
    int no = 1;
    for (const auto& r : rows) {
      TitleRecord t;
      t.TITLE = r[0];
      t.TITLE_NO = no;
      t.ARTIST = r[1];
      t.CATEGORY = r[2];
      t.MEDIA = "CD";
      t.NOISE_RED = "DOLBY";
      t.TOTAL_LENGTH = 4000 + no;
      t.REF_NO = "R" + std::to_string(no);
      t.COMMENT = "comment " + std::to_string(no);
      ++no;
      ASSERT_EQ(f.add(t), kOk);
    }
  }
  // The next n records along the sequence.
  std::vector<TitleRecord> walk(int n) {
    std::vector<TitleRecord> out;
    TitleRecord t;
    for (int i = 0; i < n && f.next(t).ok(); ++i) out.push_back(t);
    return out;
  }
};

TEST_F(ReadOnly, ReadsTheNamedFieldsAndTheKeysOthersBlank) {
  f.set(TitleRecord::CAT_KEY);
  ASSERT_EQ(f.read_only(&TitleRecord::TITLE, &TitleRecord::TOTAL_LENGTH), kOk);
  const auto got = walk(5);
  ASSERT_EQ(got.size(), 3u);
  const char* titles[] = {"Three", "Two", "One"};
  const char* artists[] = {"Bird", "Abba", "Zappa"};
  const char* categories[] = {"Jazz", "rock", "Rock"};
  const int32_t lengths[] = {4003, 4002, 4001};
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].TITLE.str(), titles[i]);
    EXPECT_EQ(got[i].TOTAL_LENGTH, lengths[i]);
    EXPECT_EQ(got[i].ARTIST.str(), artists[i]);       // the key's fields come along
    EXPECT_EQ(got[i].CATEGORY.str(), categories[i]);
    EXPECT_EQ(got[i].TITLE_NO, 0);                     // the others do not
    EXPECT_EQ(got[i].MEDIA.str(), "");
    EXPECT_EQ(got[i].NOISE_RED.str(), "");
    EXPECT_EQ(got[i].REF_NO.str(), "");
    EXPECT_EQ(got[i].COMMENT.str(), "");
  }
  // Backward along the same walk, from the last entry read.
  TitleRecord t;
  ASSERT_EQ(f.previous(t), kOk);
  EXPECT_EQ(t.TITLE.str(), "Two");
  EXPECT_EQ(t.COMMENT.str(), "");
}

TEST_F(ReadOnly, KeepsThePositionAndEndsAtTheNextPositioning) {
  f.set(TitleRecord::CAT_KEY);
  TitleRecord t;
  ASSERT_EQ(f.next(t), kOk);  // Three, whole
  EXPECT_EQ(t.COMMENT.str(), "comment 3");
  ASSERT_EQ(f.read_only(&TitleRecord::TITLE), kOk);
  ASSERT_EQ(f.next(t), kOk);  // the walk goes on from where it was
  EXPECT_EQ(t.TITLE.str(), "Two");
  EXPECT_EQ(t.COMMENT.str(), "");

  // set, set_at and the record order read whole records again.
  f.set(TitleRecord::CAT_KEY);
  ASSERT_EQ(f.next(t), kOk);
  EXPECT_EQ(t.COMMENT.str(), "comment 3");
  ASSERT_EQ(f.read_only(&TitleRecord::TITLE), kOk);
  TitleRecord at = cleared<TitleRecord>(Fill::Lowest);
  at.CATEGORY = "ROCK";
  f.set_at(TitleRecord::CAT_KEY, at);
  ASSERT_EQ(f.next(t), kOk);
  EXPECT_EQ(t.TITLE.str(), "Two");
  EXPECT_EQ(t.COMMENT.str(), "comment 2");
  ASSERT_EQ(f.read_only(&TitleRecord::TITLE), kOk);
  f.set_record_order();
  ASSERT_EQ(f.next(t), kOk);
  EXPECT_EQ(t.TITLE_NO, 1);
  EXPECT_EQ(t.COMMENT.str(), "comment 1");
  // A read by number is always whole.
  ASSERT_EQ(f.read_only(&TitleRecord::TITLE), kOk);
  ASSERT_EQ(f.get(2, t), kOk);
  EXPECT_EQ(t.REF_NO.str(), "R2");
}

TEST_F(ReadOnly, AFileThatIsNotOpenSaysSo) {
  ASSERT_EQ(f.close(), kOk);
  EXPECT_EQ(f.read_only(&TitleRecord::TITLE).code(), RECORD_NOT_AVAILABLE);
}

}  // namespace
}  // namespace kv::data
