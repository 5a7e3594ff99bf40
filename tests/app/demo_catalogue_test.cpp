/*
 * Writes small CSV files into the test directory, imports them with import_tracks and checks the
 * records stored or the error text returned. An empty return text means that the import succeeded.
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
  ASSERT_EQ(app::import_tracks(cat, csv.string()), "");
  EXPECT_EQ(cat.titles.records(), 1);
  EXPECT_EQ(cat.songs.records(), 2);
  TitleRecord title;
  ASSERT_TRUE(cat.titles.get(1, title).ok());
  EXPECT_EQ(title.ARTIST.str(), "Young, Angus");
  CutRecord song;
  song.TITLE_NO = 1;
  song.CUT_NO = 2;
  ASSERT_TRUE(cat.songs.get(CutRecord::TITLE_NO_KEY, song).ok());
  EXPECT_EQ(song.SONG_TITLE.str(), "Second");
  // 61000 ms are 61 seconds, or 1:01, and LENGTH holds that as minutes * 100 + seconds: 1 * 100 +
  // 1 = 101.
  EXPECT_EQ(song.LENGTH, 101);
}

TEST_F(DemoCatalogue, AnUnclosedQuoteIsReportedWithItsPlace) {
  const auto csv = dir / "tracks.csv";
  std::ofstream(csv, std::ios::binary)
      << "album_id,album,artist,genre,track_no,track,composer,milliseconds\n"
         "1,First,AC/DC,Rock,1,\"Open,Someone,343719\n";
  EXPECT_EQ(app::import_tracks(cat, csv.string()), csv.string() + ":2:22: quoted field is not closed");
  EXPECT_EQ(cat.titles.records(), 0);
}

}  // namespace
}  // namespace kv::test
