/*
 * Writes small CSV files into the test's directory, imports them and reads the result back through
 * the store's tables. An empty string from the import means success; otherwise it returns the
 * message.
 */
#include "app/demo_catalogue.hpp"

#include <fstream>

#include "support/catalogue.hpp"

namespace kv::test {
namespace {

using namespace data;

class DemoCatalogue : public CatalogueTest {};

TEST_F(DemoCatalogue, AQuotedLineBreakStaysInsideItsSong) {
  const auto csv = dir / "tracks.csv";
  std::ofstream(csv, std::ios::binary)
      << "album_id,album,artist,genre,track_no,track,composer,milliseconds\r\n"
         "1,First,\"Young, Angus\",Rock,1,\"Two\nLines\",Someone,343719\r\n"
         "1,First,\"Young, Angus\",Rock,2,Second,Other,61000\r\n";
  ASSERT_EQ(app::import_tracks(csv.string()), "");
  EXPECT_EQ(KVTITLE.records(), 1);
  EXPECT_EQ(KVCUT.records(), 2);
  KVTITLE.get(1);
  EXPECT_EQ(TIT.ARTIST.str(), "Young, Angus");
  CUT.TITLE_NO = 1;
  CUT.CUT_NO = 2;
  KVCUT.get(CutRecord::TITLE_NO_KEY);
  ASSERT_EQ(KVCUT.error_code(), 0);
  EXPECT_EQ(CUT.SONG_TITLE.str(), "Second");
  // The length is held as minutes times 100 plus seconds: 61000 ms is 1 min 1 s, so 101.
  EXPECT_EQ(CUT.LENGTH, 101);
}

TEST_F(DemoCatalogue, AnUnclosedQuoteIsReportedWithItsPlace) {
  const auto csv = dir / "tracks.csv";
  std::ofstream(csv, std::ios::binary)
      << "album_id,album,artist,genre,track_no,track,composer,milliseconds\n"
         "1,First,AC/DC,Rock,1,\"Open,Someone,343719\n";
  EXPECT_EQ(app::import_tracks(csv.string()), csv.string() + ":2:22: quoted field is not closed");
  EXPECT_EQ(KVTITLE.records(), 0);
}

}  // namespace
}  // namespace kv::test
