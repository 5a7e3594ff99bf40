// What the import keeps beside the titles and songs: the whole of long names, the details
// of titles and songs, loans.
#include "exchange/fixture.hpp"

namespace kv::exchange::test {
namespace {

using namespace data;

// Each test writes a small file, imports it and reads the stored titles back with their details,
// songs and loans. The notices are compared as a whole list, so an extra one or a change of order
// fails as well.
class ImportDetails : public ExchangeTest {};

TEST_F(ImportDetails, LongNamesKeepTheirCutTextAndTheWholeOneInTheDetails) {
  // The lengths are chosen against the fields' limits of 40, 30 and 40 characters and the details'
  // 200. The title of 45 loses 5, and the artist of 43 loses the 13 of "r Than Thirty".
  const std::string title(45, 't'), artist = "The Artist Whose Name Is Longer Than Thirty";
  const std::string song = "A Song Title That Is Longer Than Forty Characters";
  const std::string huge(230, 'h');
  const auto r = import({write("long.csv", "album,artist,song\n" + title + "," + artist + "," + song +
                                               "\nShort,A," + huge + "\n" + huge + ",B,s\n")});
  ASSERT_TRUE(r.ok) << r.error;
  const auto t = titles();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].title.TITLE.str(), title.substr(0, 40));
  EXPECT_EQ(t[0].title.ARTIST.str(), artist.substr(0, 30));
  ASSERT_TRUE(t[0].details.has_value());
  EXPECT_EQ(t[0].details->FULL_TITLE.str(), title);
  EXPECT_EQ(t[0].details->FULL_ARTIST.str(), artist);
  // "The Artist Whose Name Is Longe" and not the whole name, so that a title's artist field can
  // still be found in the table.
  EXPECT_EQ(artists(), (std::vector<std::string>{"A", "B", artist.substr(0, 30)}))
      << "the lookup table holds the artist field's text";
  ASSERT_EQ(t[0].songs.size(), 1u);
  EXPECT_EQ(t[0].songs[0].SONG_TITLE.str(), song.substr(0, 40));
  ASSERT_EQ(t[0].song_details.size(), 1u);
  EXPECT_EQ(t[0].song_details[0].CUT_NO, 1);
  EXPECT_EQ(t[0].song_details[0].FULL_TITLE.str(), song);
  // 0 stands for a disc that was not given. The record exists for the long title alone.
  EXPECT_EQ(t[0].song_details[0].DISC, 0);
  // Past the details' 200 characters the whole text is cut too.
  EXPECT_FALSE(t[1].details.has_value());
  // The title "Short" fits and gets no details record while its song gets one: the two kinds of
  // record are made independently.
  ASSERT_EQ(t[1].song_details.size(), 1u);
  EXPECT_EQ(t[1].song_details[0].FULL_TITLE.str(), huge.substr(0, 200));
  ASSERT_TRUE(t[2].details.has_value());
  EXPECT_EQ(t[2].details->FULL_TITLE.str(), huge.substr(0, 200));
  // A text over both limits is cut twice, first to 200 and then to 40. The second notice counts
  // from what the first cut left: 230 - 200 = 30 characters, then 200 - 40 = 160.
  EXPECT_EQ(notice_texts(r),
            (std::vector<std::string>{
                "line 2: title cut to 40 characters (\"ttttt\" left out), kept whole in the details",
                "line 2: artist cut to 30 characters (\"r Than Thirty\" left out), kept whole in the "
                "details",
                "line 2: song title cut to 40 characters (\"haracters\" left out), kept whole in "
                "the details",
                "line 3: song title cut to 200 characters (\"" + std::string(30, 'h') + "\" left out)",
                "line 3: song title cut to 40 characters (\"" + std::string(160, 'h') +
                    "\" left out), kept whole in the details",
                "line 4: title cut to 200 characters (\"" + std::string(30, 'h') + "\" left out)",
                "line 4: title cut to 40 characters (\"" + std::string(160, 'h') +
                    "\" left out), kept whole in the details"}));
  EXPECT_EQ(r.summary.fields_cut, 7);
}

TEST_F(ImportDetails, ARecordOfDetailsOnlyWhereSomeDetailIsGiven) {
  // The columns for details are there for both titles, but the cells of "Plain" are blank, and
  // blank cells make no record. Rows with the same title become the songs of one title, so the
  // label repeated on both rows of "Box" is stored once.
  const auto r = import({write("d.csv",
                               "title,label,catno,cut_no,song,disc,song artist\n"
                               "Plain,,,1,a,,\n"
                               "Plain,,,2,b,,\n"
                               "Box,EMI,SD 1; SD 2; SD 1,1,c,1,\n"
                               "Box,EMI,SD 1; SD 2; SD 1,2,d,2,Guest\n")});
  ASSERT_TRUE(r.ok) << r.error;
  const auto t = titles();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_FALSE(t[0].details.has_value());
  EXPECT_TRUE(t[0].song_details.empty());
  ASSERT_TRUE(t[1].details.has_value());
  EXPECT_EQ(t[1].details->LABEL.str(), "EMI");
  EXPECT_EQ(t[1].details->CATALOG_NOS.str(), "SD 1\nSD 2") << "a repeated number is one";
  // Both songs get a record because each has a disc; the second one's guest artist goes into the
  // same record.
  ASSERT_EQ(t[1].song_details.size(), 2u);
  EXPECT_EQ(t[1].song_details[0].DISC, 1);
  EXPECT_EQ(t[1].song_details[1].DISC, 2);
  EXPECT_EQ(t[1].song_details[1].ARTIST.str(), "Guest");
  // Dropping the repeated catalogue number loses nothing, so it is not worth a notice.
  EXPECT_TRUE(r.notices.empty());
}

TEST_F(ImportDetails, ADiscColumnAloneDoesNotMakeTheRowsSongs) {
  // There is no column for a song's title or number, so each row is a title. The disc number then
  // has no song to belong to, while the number of discs is a detail of the title and is kept.
  const auto r = import({write("discs.csv", "album,disc number,discs\nBlue,1,2\nRed,2,1\n")});
  ASSERT_TRUE(r.ok) << r.error;
  const auto t = titles();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_TRUE(t[0].songs.empty());
  EXPECT_EQ(t[0].details->DISCS, 2);
  EXPECT_EQ(notice_texts(r), (std::vector<std::string>{
                                 "line 1, column 2: column \"disc number\" is not imported: it is a "
                                 "song's disc, and the rows are titles"}));
}

TEST_F(ImportDetails, ListsKeepTenValuesOfThirtyCharacters) {
  std::string tags;
  // The semicolon after the last tag leaves an empty value at the end. It does not count: 12 tags
  // less the 10 kept give the 2 of the notice, not 3.
  for (int i = 1; i <= 12; ++i) tags += "tag" + std::to_string(i) + ";";
  const auto r = import({write("l.csv", "title,tags,catalog number\nT,\"" + tags + "\"," +
                                            std::string(31, 'c') + "\n")});
  ASSERT_TRUE(r.ok) << r.error;
  const auto t = titles();
  ASSERT_TRUE(t.at(0).details.has_value());
  // The first ten are kept in the order of the file, so the last one stored is tag10.
  EXPECT_EQ(list_values(t[0].details->TAGS.str()).size(), 10u);
  EXPECT_EQ(list_values(t[0].details->TAGS.str()).back(), "tag10");
  EXPECT_EQ(t[0].details->CATALOG_NOS.str(), std::string(30, 'c'));
  EXPECT_EQ(notice_texts(r), (std::vector<std::string>{
                                 "line 2: catalogue number cut to 30 characters (\"c\" left out)",
                                 "line 2: tags after the first 10: 2 not imported"}));
}

TEST_F(ImportDetails, ATitleIsOutWithOneBorrowerAtATime) {
  // Anna has brought the title back, so Bea may borrow it. Bea has not, so the later loan to Cleo
  // is refused, and the two loans after that lack a borrower or a date.
  const auto r = import({write("loans.json", R"({"format": "korven-catalogue", "version": 2,
    "titles": [{"title": "Lent", "loans": [
      {"borrower": "Anna", "lent": "2021-03-01", "due": "", "returned": "2021-03-20"},
      {"borrower": "Bea", "lent": "2022-01-01", "due": "2022-02-01", "returned": ""},
      {"borrower": "Cleo", "lent": "2022-01-05", "due": "", "returned": ""},
      {"borrower": "", "lent": "2022-01-06", "due": "", "returned": ""},
      {"borrower": "Dan", "lent": "", "due": "", "returned": ""}]},
      {"title": "Also lent", "loans": [
      {"borrower": "Cleo", "lent": "2022-01-05", "due": "", "returned": ""}]}]})")});
  ASSERT_TRUE(r.ok) << r.error;
  const auto t = titles();
  ASSERT_EQ(t.size(), 2u);
  ASSERT_EQ(t[0].loans.size(), 2u);
  EXPECT_EQ(t[0].loans[0].BORROWER.str(), "Anna");
  EXPECT_EQ(t[0].loans[0].RETURNED.str(), "2021-03-20");
  EXPECT_EQ(t[0].loans[1].BORROWER.str(), "Bea");
  EXPECT_EQ(t[0].loans[1].DUE.str(), "2022-02-01");
  ASSERT_EQ(t[1].loans.size(), 1u) << "another title may be out with the same borrower";
  // Two loans of the first title and one of the second. Each refused loan counts once as a value
  // left out, and the title itself is still imported.
  EXPECT_EQ(r.summary.loans, 3);
  EXPECT_EQ(r.summary.values_left_out, 3);
  EXPECT_EQ(notice_texts(r),
            (std::vector<std::string>{
                "title 1: loan to Cleo of 2022-01-05 not imported: the title is out with Bea since "
                "2022-01-01 already",
                "title 1: a loan without a borrower: not imported",
                "title 1: a loan without the date lent: not imported"}));
}

TEST_F(ImportDetails, ASpreadsheetsLoansGoInStepWithTheirBorrowers) {
  // A cell may list several loans, matched by position: the first date belongs to Anna, the second
  // to Bea. The returned cell "2021-03-20;" has an empty second value, so Bea still has the title.
  // A column left blank altogether is accepted as not given.
  const auto r = import({write("sheet.csv",
                               "title,lent to,date lent,due date,returned\n"
                               "One,Anna; Bea,2021-03-01; 2022-01-01,,2021-03-20;\n"
                               "Two,Anna,2021/05/06,,\n"
                               "Three,Anna; Bea,2021-03-01,,\n")});
  ASSERT_TRUE(r.ok) << r.error;
  const auto t = titles();
  ASSERT_EQ(t.size(), 3u);
  ASSERT_EQ(t[0].loans.size(), 2u);
  EXPECT_EQ(t[0].loans[0].RETURNED.str(), "2021-03-20");
  EXPECT_EQ(t[0].loans[1].BORROWER.str(), "Bea");
  EXPECT_EQ(t[0].loans[1].RETURNED.str(), "");
  ASSERT_EQ(t[1].loans.size(), 1u);
  // A date written with slashes is stored in the form with hyphens.
  EXPECT_EQ(t[1].loans[0].LENT.str(), "2021-05-06");
  EXPECT_TRUE(t[2].loans.empty());
  EXPECT_EQ(notice_texts(r), (std::vector<std::string>{
                                 "line 4, column 3: the loans' dates do not go with their 2 "
                                 "borrowers: not imported"}));
}

// A CSV that korven-export wrote before the details had columns.
TEST_F(ImportDetails, ACsvOfTheFirstColumnsStillReads) {
  // The title's own cells are repeated on the row of each song, and a title without songs has one
  // row with the song cells blank. The quoted comment holds a comma that must not split the cell.
  const auto r = import({write("old.csv",
                               "title_no,title,artist,category,media,tape_source,noise_red,"
                               "total_length,copyright,ref_no,comment,cut_no,song_title,author,"
                               "length,counter\r\n"
                               "1,Blue,Joni Mitchell,Folk,CASSETTE,LP,Dbx,00:36:15,1971,B1,\"Side A, "
                               "mostly\",1,All I Want,Joni Mitchell,03:32,12\r\n"
                               "1,Blue,Joni Mitchell,Folk,CASSETTE,LP,Dbx,00:36:15,1971,B1,\"Side A, "
                               "mostly\",2,My Old Man,,03:33,0\r\n"
                               "4,Empty,,,,,,,,,,,,,,\r\n")});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.notices.empty());
  const auto t = titles();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].title.TITLE_NO, 1);
  EXPECT_EQ(t[0].title.TAPE_SOURCE.str(), "LP");
  // 36 minutes 15 seconds are 2175 seconds, stored as 217501.
  EXPECT_EQ(t[0].title.TOTAL_LENGTH, (36 * 60 + 15) * 100 + 1);
  EXPECT_EQ(t[0].title.COMMENT.str(), "Side A, mostly");
  ASSERT_EQ(t[0].songs.size(), 2u);
  EXPECT_EQ(t[0].songs[0].COUNTER, 12);
  // The number comes from the file: the second title stays 4 and is not renumbered to 2.
  EXPECT_EQ(t[1].title.TITLE_NO, 4);
  for (const auto& title : t) {
    // Columns that are missing altogether must have the same effect as blank ones: no empty
    // records beside the titles.
    EXPECT_FALSE(title.details.has_value());
    EXPECT_TRUE(title.song_details.empty());
    EXPECT_TRUE(title.loans.empty());
  }
}

}  // namespace
}  // namespace kv::exchange::test
