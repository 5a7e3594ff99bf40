// Each input format read into a catalogue, from small files written here.
#include "exchange/fixture.hpp"

namespace kv::exchange::test {
namespace {

using namespace data;

// The tests run an import on a small input written on the spot, or on the tracks list under share,
// and then read the catalogue back through titles(), artists(), categories() and media(). They
// compare stored fields first, then the counters and notice texts of the result, so a value that
// was altered on the way in must also be reported where a notice is expected. A list's size is
// asserted before its elements are indexed, because a wrong count would otherwise end in an access
// past the end.
class ImportFormats : public ExchangeTest {};

const std::string kDiscogs =
    "Catalog#,Artist,Title,Label,Format,Rating,Released,release_id,CollectionFolder,Date "
    "Added,Collection Media Condition,Collection Sleeve Condition,Collection Notes\n"
    "1C 064-82 306,Kraftwerk,Trans-Europa Express,\"Kling Klang (2), EMI\",\"LP, Album\",5,1977,"
    "412,Electronic,2020-01-02 10:11:12,Very Good Plus (VG+),Very Good (VG),\n"
    "KK 1,Kraftwerk (3),\"Radio-Aktivität, Remastered\",Kling Klang (2),\"2xCD, Comp\",,0,413,"
    "electronic,2020-01-03 10:11:12,,,\"Gift from Anna,\nsigned\"\n"
    "none,Björk,Debut,One Little Indian,\"Cass, Album, Dol\",,1993,414,Pop,2020-01-04,,,\n"
    "X,Various,A Title Far Longer Than Forty Characters Can Hold,L,\"Cass, Dolby C\",,1990,415,"
    "Pop,2020-01-05,,,\n";

TEST_F(ImportFormats, DiscogsExportMapsItsColumns) {
  const auto r = import({write("collection.csv", kDiscogs)});
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.files.size(), 1u);
  EXPECT_EQ(r.files[0].info.format, Format::Discogs);
  EXPECT_EQ(r.summary.titles, 4);
  EXPECT_EQ(r.summary.songs, 0);
  const auto t = titles();
  ASSERT_EQ(t.size(), 4u);
  const TitleRecord& a = t[0].title;
  // The release_id of 412 does not become the title's number: an empty catalogue numbers from 1,
  // and the id goes to DISCOGS_ID in the details.
  EXPECT_EQ(a.TITLE_NO, 1);
  EXPECT_EQ(a.TITLE.str(), "Trans-Europa Express");
  EXPECT_EQ(a.ARTIST.str(), "Kraftwerk");
  EXPECT_EQ(a.CATEGORY.str(), "Electronic");
  EXPECT_EQ(a.MEDIA.str(), "Vinyl");
  EXPECT_EQ(a.TAPE_SOURCE.str(), "Vinyl");  // not a tape: its own source
  EXPECT_EQ(a.NOISE_RED.str(), "None");
  EXPECT_EQ(a.COPYRIGHT, 1977);
  EXPECT_EQ(a.COMMENT.str(), "");  // label and catalogue number have fields of their own
  const TitleRecord& b = t[1].title;
  EXPECT_EQ(b.TITLE.str(), "Radio-Aktivität, Remastered");
  EXPECT_EQ(b.ARTIST.str(), "Kraftwerk");       // "(3)" is not part of the name
  EXPECT_EQ(b.CATEGORY.str(), "Electronic");    // the stored spelling
  EXPECT_EQ(b.MEDIA.str(), "CD");
  // A release year of "0" means unknown, so it gives 0 here and an empty RELEASED in the details,
  // not the text "0".
  EXPECT_EQ(b.COPYRIGHT, 0);
  EXPECT_EQ(b.COMMENT.str(), "Gift from Anna, signed");
  const TitleRecord& c = t[2].title;
  // The format text is read piece by piece: "Cass" gives the medium, and a bare "Dol" gives noise
  // reduction B, while "Dolby C" in the next row gives C.
  EXPECT_EQ(c.MEDIA.str(), "CASSETTE");
  EXPECT_EQ(c.TAPE_SOURCE.str(), "");  // a tape's source is not known
  EXPECT_EQ(c.NOISE_RED.str(), "B");
  EXPECT_EQ(c.COMMENT.str(), "");
  const TitleRecord& d = t[3].title;
  // The kept text is exactly 40 characters long. The blank after "Characters" falls to the part
  // left out, which is why the notice quotes " Can Hold" with its leading blank.
  EXPECT_EQ(d.TITLE.str(), "A Title Far Longer Than Forty Characters");
  EXPECT_EQ(d.NOISE_RED.str(), "C");
  // Four titles add three artists, because "Kraftwerk (3)" without its number is the same artist
  // as "Kraftwerk". In the same way "electronic" finds the category that the first row added.
  EXPECT_EQ(artists(), (std::vector<std::string>{"Björk", "Kraftwerk", "Various"}));
  EXPECT_EQ(categories(), (std::vector<std::string>{"Electronic", "Pop"}));
  EXPECT_EQ(media(), (std::vector<std::string>{"CASSETTE", "CD", "Vinyl"}));
  EXPECT_EQ(r.summary.artists_added, 3);
  EXPECT_EQ(r.summary.categories_added, 2);
  EXPECT_EQ(r.summary.media_added, 3);
  EXPECT_EQ(r.summary.fields_cut, 1);
  EXPECT_EQ(r.summary.fields_changed, 1);
  // Notices stand for lost or replaced characters only. Dropping the "(3)" of an artist, or taking
  // the stored spelling of a category, gives none.
  EXPECT_EQ(notice_texts(r),
            (std::vector<std::string>{
                "line 3: comment: 1 character the catalogue cannot hold (a line break, tab or "
                "other control character) replaced by a blank",
                "line 6: title cut to 40 characters (\" Can Hold\" left out), kept whole in the "
                "details"}));
  // The details, title by title.
  struct Want {
    // One expected details record. An empty text or a 0 stands for a value the export does not
    // give.
    const char* label;
    const char* catalog_nos;
    const char* format;
    int discs;
    const char* released;
    int rating;
    const char* added;
    const char* media_cond;
    const char* sleeve_cond;
    const char* discogs_id;
    const char* full_title;
  };
  // The rows show how each value is reduced: "Kling Klang (2), EMI" loses the number inside the
  // list, "2xCD" gives 2 discs while a format without a count gives 0, the date loses its time of
  // day, and "Very Good Plus (VG+)" keeps just the short form. The full title is filled for the
  // one title that was cut.
  const Want want[] = {
      {"Kling Klang, EMI", "1C 064-82 306", "LP, Album", 0, "1977", 5, "2020-01-02", "VG+", "VG",
       "412", ""},
      {"Kling Klang", "KK 1", "2xCD, Comp", 2, "", 0, "2020-01-03", "", "", "413", ""},
      {"One Little Indian", "", "Cass, Album, Dol", 0, "1993", 0, "2020-01-04", "", "", "414", ""},
      {"L", "X", "Cass, Dolby C", 0, "1990", 0, "2020-01-05", "", "", "415",
       "A Title Far Longer Than Forty Characters Can Hold"},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE("title " + std::to_string(i + 1));
    ASSERT_TRUE(t[i].details.has_value());
    const DetailRecord& d = *t[i].details;
    EXPECT_EQ(d.LABEL.str(), want[i].label);
    EXPECT_EQ(d.CATALOG_NOS.str(), want[i].catalog_nos);  // "none" is no catalogue number
    EXPECT_EQ(d.FORMAT.str(), want[i].format);
    EXPECT_EQ(d.DISCS, want[i].discs);
    EXPECT_EQ(d.RELEASED.str(), want[i].released);
    EXPECT_EQ(d.RATING, want[i].rating);
    EXPECT_EQ(d.ADDED.str(), want[i].added);
    EXPECT_EQ(d.MEDIA_COND.str(), want[i].media_cond);
    EXPECT_EQ(d.SLEEVE_COND.str(), want[i].sleeve_cond);
    EXPECT_EQ(d.DISCOGS_ID.str(), want[i].discogs_id);
    EXPECT_EQ(d.FULL_TITLE.str(), want[i].full_title);
  }
}

// Fills the lookup files before an import, to be run through with_files. The medium is stored as
// "Cassette" on purpose: an import that finds no such medium writes "CASSETTE", so the two
// spellings tell whether the stored one was used.
void add_lookups(Catalogue& cat) {
  for (const char* a : {"Abba", "Zoë"}) {
    ArtistRecord artist;
    artist.ARTIST = a;
    EXPECT_TRUE(cat.artists.add(artist).ok());
  }
  CategoryRecord category;
  category.CATEGORY = "Rock";
  EXPECT_TRUE(cat.categories.add(category).ok());
  MediaRecord medium;
  medium.MEDIA = "Cassette";
  EXPECT_TRUE(cat.media.add(medium).ok());
}

// Each of the first two rows differs from the stored entries in case alone, and "ZOË" shows that
// the comparison folds accented letters too. The third row brings one category and one medium that
// are not stored, so exactly those two are added.
TEST_F(ImportFormats, LookupsTakeTheStoredSpellingTheWayKeysCompare) {
  // A fatal assertion leaves just the function it stands in, so without this wrapper the test
  // would go on with lookups that were never written.
  ASSERT_NO_FATAL_FAILURE(with_files(add_lookups));
  const auto r = import({write("c.csv",
                               "album,artist,genre,format\n"
                               "A,ABBA,rock,cassette\n"
                               "B,abba,ROCK,CASSETTE\n"
                               "C,ZOË,Pop,cd\n")});
  ASSERT_TRUE(r.ok) << r.error;
  const auto t = titles();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].title.ARTIST.str(), "Abba");
  EXPECT_EQ(t[0].title.CATEGORY.str(), "Rock");
  EXPECT_EQ(t[0].title.MEDIA.str(), "Cassette");
  EXPECT_EQ(t[1].title.ARTIST.str(), "Abba");
  EXPECT_EQ(t[1].title.MEDIA.str(), "Cassette");
  EXPECT_EQ(t[2].title.ARTIST.str(), "Zoë");
  EXPECT_EQ(t[2].title.MEDIA.str(), "CD");  // "cd" is written "CD", as the title form does
  EXPECT_EQ(t[2].title.TAPE_SOURCE.str(), "CD");
  EXPECT_EQ(r.summary.artists_added, 0);
  EXPECT_EQ(r.summary.categories_added, 1);
  EXPECT_EQ(r.summary.media_added, 1);
  EXPECT_EQ(categories(), (std::vector<std::string>{"Pop", "Rock"}));
}

const std::string kTellico = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE tellico PUBLIC "-//Robby Stephenson/DTD Tellico V11.0//EN" "http://periapsis.org/tellico/dtd/v11/tellico.dtd">
<tellico xmlns="http://periapsis.org/tellico/" syntaxVersion="11">
 <collection title="My Music" type="4">
  <fields>
   <field name="_default"/>
  </fields>
  <entry id="1">
   <title>Homogenic</title>
   <artists>
    <artist>Björk</artist>
   </artists>
   <medium>Compact Disc</medium>
   <year>1997</year>
   <genres>
    <genre>Electronic</genre>
    <genre>Pop</genre>
   </genres>
   <rating>5</rating>
   <tracks>
    <track>
     <column>Hunter</column>
     <column>Björk</column>
     <column>4:15</column>
    </track>
    <track>
     <column>Jóga</column>
     <column>Björk, Sjón</column>
     <column>5:05</column>
    </track>
   </tracks>
   <comments>First pressing, with the "blue" sleeve</comments>
  </entry>
  <entry id="2">
   <title>Kino &amp; Friends</title>
   <artists>
    <artist>Кино</artist>
    <artist>Ωmega</artist>
   </artists>
   <medium>Cassette</medium>
   <tracks>
    <track>
     <column>Группа крови</column>
     <column>Виктор Цой</column>
     <column>4:45</column>
    </track>
   </tracks>
  </entry>
 </collection>
</tellico>
)";

// Shared by the plain and the zipped file, so both must give the same records. Its ASSERT lines
// return from here alone, and callers need ASSERT_NO_FATAL_FAILURE to stop as well.
void check_tellico(const std::vector<StoredTitle>& t) {
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].title.TITLE.str(), "Homogenic");
  EXPECT_EQ(t[0].title.ARTIST.str(), "Björk");
  EXPECT_EQ(t[0].title.MEDIA.str(), "CD");
  EXPECT_EQ(t[0].title.CATEGORY.str(), "Electronic");
  EXPECT_EQ(t[0].title.COPYRIGHT, 1997);
  EXPECT_EQ(t[0].title.COMMENT.str(), "First pressing, with the \"blue\" sleeve");
  // The total counts hundredths of a second plus 1: 4:15 and 5:05 are 255 + 305 = 560 seconds,
  // stored as 56001. A song's LENGTH has another form, minutes times 100 plus seconds, so 4:15 is
  // 415. The two cannot be added or compared directly.
  EXPECT_EQ(t[0].title.TOTAL_LENGTH, (4 * 60 + 15 + 5 * 60 + 5) * 100 + 1);  // the songs' sum
  ASSERT_EQ(t[0].songs.size(), 2u);
  EXPECT_EQ(t[0].songs[0].CUT_NO, 1);
  EXPECT_EQ(t[0].songs[0].SONG_TITLE.str(), "Hunter");
  EXPECT_EQ(t[0].songs[0].LENGTH, 415);
  EXPECT_EQ(t[0].songs[1].CUT_NO, 2);
  EXPECT_EQ(t[0].songs[1].SONG_TITLE.str(), "Jóga");
  EXPECT_EQ(t[0].songs[1].AUTHOR.str(), "Björk, Sjón");
  EXPECT_EQ(t[1].title.TITLE.str(), "Kino & Friends");
  // Several artists are joined with a comma into the one field, whereas of several genres just the
  // first is kept.
  EXPECT_EQ(t[1].title.ARTIST.str(), "Кино, Ωmega");
  EXPECT_EQ(t[1].title.MEDIA.str(), "CASSETTE");
  ASSERT_EQ(t[1].songs.size(), 1u);
  EXPECT_EQ(t[1].songs[0].SONG_TITLE.str(), "Группа крови");
}

TEST_F(ImportFormats, TellicoXmlWithItsDoctypeAndPluralFields) {
  const auto r = import({write("music.xml", kTellico)});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.files[0].info.format, Format::Tellico);
  ASSERT_NO_FATAL_FAILURE(check_tellico(titles()));
  EXPECT_EQ(r.summary.songs, 3);
  EXPECT_EQ(notice_texts(r),
            (std::vector<std::string>{"line 8: genres after the first are not imported: Pop"}));
}

// The same XML inside a zip archive: the format found is still Tellico, and the detail text alone
// tells that it was packed.
TEST_F(ImportFormats, TellicoZippedAsTc) {
  const auto r = import({write("music.tc", zipped("tellico.xml", kTellico))});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.files[0].info.format, Format::Tellico);
  EXPECT_EQ(r.files[0].info.detail, "zipped");
  ASSERT_NO_FATAL_FAILURE(check_tellico(titles()));
}

// The first borrowers block stands before the collection, so its loan to entry 2 can be matched
// only after the entries are read. The ids 7 and 2 run against the order of the entries, which
// shows that a loan follows the entry's id and not its position or its title number.
TEST_F(ImportFormats, TellicoLoansGoToTheTitlesTheirEntriesBecame) {
  const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<tellico xmlns="http://periapsis.org/tellico/" syntaxVersion="11">
 <borrowers>
  <borrower uid="a" name="Early">
   <loan loanDate="2020-01-01" dueDate="" uid="l0" entryRef="2"></loan>
  </borrower>
 </borrowers>
 <collection title="My Music" type="4">
  <entry id="7"><title>One</title></entry>
  <entry id="2"><title>Two</title></entry>
 </collection>
 <borrowers>
  <borrower uid="b" name="Anna">
   <loan loanDate="2021-02-03" dueDate="2021-03-03" uid="l1" entryRef="7"></loan>
   <loan loanDate="2021-02-04" dueDate="" uid="l2" entryRef="9"></loan>
   <loan loanDate="03.02.2021" dueDate="" uid="l3" entryRef="2"></loan>
  </borrower>
 </borrowers>
</tellico>
)";
  const auto r = import({write("loans.xml", xml)});
  // A loan that cannot be used costs a notice, not the import: both titles and the two good loans
  // are stored.
  ASSERT_TRUE(r.ok) << r.error;
  const auto t = titles();
  ASSERT_EQ(t.size(), 2u);
  ASSERT_EQ(t[0].loans.size(), 1u);
  EXPECT_EQ(t[0].loans[0].BORROWER.str(), "Anna");
  EXPECT_EQ(t[0].loans[0].DUE.str(), "2021-03-03");
  ASSERT_EQ(t[1].loans.size(), 1u) << "borrowers before the collection count too";
  EXPECT_EQ(t[1].loans[0].BORROWER.str(), "Early");
  EXPECT_EQ(notice_texts(r),
            (std::vector<std::string>{
                "line 15: loan to Anna (entry 9) not imported: the collection has no such entry",
                "line 16: loanDate \"03.02.2021\" is no date (YYYY-MM-DD): not imported",
                "line 16: a loan without the date lent: not imported"}));
  // Imported again, the titles are skipped as in the catalogue already, and so are their loans.
  const auto again = import({write("loans.xml", xml)});
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(again.summary.loans, 0);
  EXPECT_EQ(notice_texts(again).at(2),
            "line 5: loan to Early (entry 2) not imported: its title was not imported");
}

TEST_F(ImportFormats, SpreadsheetWithSemicolonsByteOrderMarkAndSynonyms) {
  // The byte order mark is a literal of its own because a hex escape takes every hex digit that
  // follows: joined to "Album", the A would become part of the last escape.
  const auto r = import({write("sheet.csv",
                               "\xEF\xBB\xBF" "Album;Artist;Genre;Format;Year;Track;Song;Composer;Duration;Rating\r\n"
                               "Blue;Joni Mitchell;Folk;LP;1971;1;All I Want;Joni Mitchell;03:32;5\r\n"
                               "Blue;Joni Mitchell;Folk;LP;1971;2;\"My Old Man; live\";Joni Mitchell;09:40:00;\r\n"
                               "Blue;Joni Mitchell;Folk;LP;1971;;Little Green;Joni Mitchell;205000;\r\n"
                               "Court and Spark;Joni Mitchell;Folk;Cass;1974;;;;;\r\n")});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.files[0].info.format, Format::Csv);
  EXPECT_EQ(r.files[0].info.encoding, Encoding::Utf8Bom);
  EXPECT_EQ(r.files[0].info.detail, "semicolons");
  const auto t = titles();
  // Rows that agree on the title and its artist are gathered into one title, so the first three
  // rows become three songs of "Blue". The last row has no song and gives a title without songs.
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].title.TITLE.str(), "Blue");
  EXPECT_EQ(t[0].title.COPYRIGHT, 1971);
  EXPECT_EQ(t[0].title.MEDIA.str(), "LP");
  ASSERT_EQ(t[0].songs.size(), 3u);
  EXPECT_EQ(t[0].songs[1].SONG_TITLE.str(), "My Old Man; live");
  EXPECT_EQ(t[0].songs[1].LENGTH, 940);  // 09:40:00 read as 9:40
  EXPECT_EQ(t[0].songs[2].CUT_NO, 3);    // no number: the next one
  // A bare number this large is taken as milliseconds: 205000 ms are 205 seconds, that is 3:25,
  // stored as 325.
  EXPECT_EQ(t[0].songs[2].LENGTH, 325);  // 205000 ms
  EXPECT_TRUE(t[1].songs.empty());
  // A spreadsheet's medium is kept as written, "LP" and "Cass" alike, whereas a Discogs export
  // turns them into "Vinyl" and "CASSETTE".
  EXPECT_EQ(t[1].title.MEDIA.str(), "Cass");
  EXPECT_EQ(r.summary.lengths_as_minutes, 1);
  ASSERT_TRUE(t[0].details.has_value());
  // The later rows leave the rating empty, and that must not clear the value already read.
  EXPECT_EQ(t[0].details->RATING, 5);  // from the title's first row
  EXPECT_FALSE(t[1].details.has_value()) << "a title without details has no details record";
  // The notice names the column as well as the line; Duration is the ninth column of the header.
  EXPECT_EQ(notice_texts(r), (std::vector<std::string>{
                                 "line 3, column 9: length \"09:40:00\" read as 09:40 (minutes:seconds)"}));
}

// A lone F6, F3 or E9 byte before a plain letter or blank is not valid UTF-8, which rules that
// encoding out. The bytes 93 and 94 are curly quotes in Windows-1252 but control characters in
// Latin-1, so the "Live" title shows that the right one of the two was chosen.
TEST_F(ImportFormats, SpreadsheetInWindows1252) {
  const auto r = import({write("old.csv",
                               "title,artist,song title,length\n"
                               "Homogenic,Bj\xF6rk,J\xF3ga,5:05\n"
                               "\x93Live\x94,Caf\xE9 Tacuba,Ch\xE9 Guerrera,3:00\n")});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.files[0].info.encoding, Encoding::Windows1252);
  const auto t = titles();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].title.ARTIST.str(), "Björk");
  EXPECT_EQ(t[0].songs.at(0).SONG_TITLE.str(), "Jóga");
  EXPECT_EQ(t[1].title.TITLE.str(), "“Live”");
  EXPECT_EQ(t[1].title.ARTIST.str(), "Café Tacuba");
}

// A list of real size, read from the source tree, so the counts and the first title depend on that
// file and must change with it.
TEST_F(ImportFormats, TheTracksListOfTheDemo) {
  const auto r = import({std::string(KORVEN_SOURCE_DIR) + "/share/chinook-tracks.csv"});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.summary.titles, 347);
  EXPECT_EQ(r.summary.songs, 3503);
  const auto t = titles();
  ASSERT_EQ(t.size(), 347u);
  EXPECT_EQ(t[0].title.TITLE_NO, 1);  // album_id kept: the catalogue was empty
  EXPECT_EQ(t[0].title.TITLE.str(), "For Those About To Rock We Salute You");
  EXPECT_EQ(t[0].songs.at(0).SONG_TITLE.str(), "For Those About To Rock (We Salute You)");
  // The composers are cut to the 30 characters the field holds, in the middle of a name.
  EXPECT_EQ(t[0].songs.at(0).AUTHOR.str(), "Angus Young, Malcolm Young, Br");
  EXPECT_EQ(t[0].songs.at(0).LENGTH, 544);
}

}  // namespace
}  // namespace kv::exchange::test
