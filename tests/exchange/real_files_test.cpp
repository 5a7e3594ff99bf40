// Faults that real files brought out, each from a small file written after the format the
// program that made it exports.
#include "exchange/fixture.hpp"

namespace kv::exchange::test {
namespace {

using namespace data;

class RealFiles : public ExchangeTest {};

// Tellico XML as Tellico writes it: its DOCTYPE, the default namespace, the collection's
// field list and a user field whose name holds a colon (Tellico keeps "nr.:s" in its own
// tests), which is a well-formed XML name and no namespace prefix.
const std::string kTellicoUserField =
    R"(<?xml version="1.0" encoding="UTF-8"?><!DOCTYPE tellico PUBLIC '-//Robby Stephenson/DTD Tellico V11.0//EN' 'http://periapsis.org/tellico/dtd/v11/tellico.dtd'>
<tellico xmlns="http://periapsis.org/tellico/" syntaxVersion="11">
 <collection title="My Music" type="4">
  <fields>
   <field flags="8" title="Title" category="General" format="1" type="1" name="title" i18n="true"/>
   <field flags="7" title="Artist" category="General" format="2" type="1" name="artist" i18n="true"/>
   <field flags="0" title="Nr.:S" category="Personal" format="4" type="1" name="nr.:s"/>
   <field flags="0" title="Side:Title" category="Personal" format="4" type="1" name="side:title"/>
  </fields>
  <entry id="1">
   <title>Tago Mago</title>
   <artists>
    <artist>Can</artist>
   </artists>
   <medium>Vinyl</medium>
   <nr.:s>A-12</nr.:s>
   <side:title>Not the title</side:title>
   <tracks>
    <track>
     <column>Paperhouse</column>
     <column>Can</column>
     <column>7:29</column>
    </track>
   </tracks>
  </entry>
 </collection>
</tellico>
)";

TEST_F(RealFiles, TellicoUserFieldWithAColonInItsName) {
  const auto r = import({write("music.xml", kTellicoUserField)});
  ASSERT_TRUE(r.ok) << r.error;
  const auto t = titles();
  ASSERT_EQ(t.size(), 1u);
  // The user fields are passed over whole: no part of their names is taken for a field.
  EXPECT_EQ(t[0].title.TITLE.str(), "Tago Mago");
  EXPECT_EQ(t[0].title.ARTIST.str(), "Can");
  EXPECT_EQ(t[0].title.MEDIA.str(), "Vinyl");
  ASSERT_EQ(t[0].songs.size(), 1u);
  EXPECT_EQ(t[0].songs[0].SONG_TITLE.str(), "Paperhouse");
  EXPECT_EQ(t[0].songs[0].LENGTH, 729);
}

// A record list kept by hand in a spreadsheet (LibreOffice Calc's "Text CSV": commas,
// quotes only where needed), whose lengths were typed with seconds of 60 and more.
TEST_F(RealFiles, HandTypedLengthsCarryTheirSecondsWithANotice) {
  const auto r = import({write("records.csv",
                               "album,artist,total time,no,song,length\n"
                               "Closer,Joy Division,0:44:70,1,Atrocity Exhibition,5:60\n"
                               "Closer,Joy Division,0:44:70,2,Isolation,2:53\n"
                               "Closer,Joy Division,0:44:70,3,Passover,4:99\n"
                               "Unknown Pleasures,Joy Division,1:75:10,1,Disorder,0:03:69\n")});
  ASSERT_TRUE(r.ok) << r.error;
  const auto t = titles();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].title.TOTAL_LENGTH, (45 * 60 + 10) * 100 + 1);
  ASSERT_EQ(t[0].songs.size(), 3u);
  EXPECT_EQ(t[0].songs[0].LENGTH, 600);
  EXPECT_EQ(t[0].songs[1].LENGTH, 253);
  EXPECT_EQ(t[0].songs[2].LENGTH, 539);
  EXPECT_EQ(t[1].title.TOTAL_LENGTH, ((2 * 60 + 15) * 60 + 10) * 100 + 1);
  EXPECT_EQ(t[1].songs.at(0).LENGTH, 409);
  EXPECT_EQ(notice_texts(r),
            (std::vector<std::string>{"line 2, column 3: total length \"0:44:70\" read as 00:45:10",
                                      "line 2, column 6: length \"5:60\" read as 06:00",
                                      "line 4, column 6: length \"4:99\" read as 05:39",
                                      "line 5, column 3: total length \"1:75:10\" read as 02:15:10",
                                      "line 5, column 6: length \"0:03:69\" read as 04:09"}));
  // The columns of the details, the song's details and the loans follow, all empty.
  EXPECT_NE(export_text(ExportFormat::Csv)
                .find(",1,Atrocity Exhibition,,06:00,0" + std::string(28, ',') + "\r\n"),
            std::string::npos);
}

// The song form takes "03:75" as typed; korven-export's JSON gives it back as it stands.
TEST_F(RealFiles, ASongFormLengthGoesThroughTheJsonAsItStands) {
  with_files([](Catalogue& cat) {
    TitleRecord t;
    t.TITLE_NO = 1;
    t.TITLE = "Typed";
    EXPECT_TRUE(cat.titles.add(t).ok());
    CutRecord s;
    s.TITLE_NO = 1;
    s.CUT_NO = 1;
    s.SONG_TITLE = "As the form took it";
    s.LENGTH = 375;
    EXPECT_TRUE(cat.songs.add(s).ok());
  });
  const std::string json = export_text(ExportFormat::Json);
  ASSERT_NE(json.find("\"length\": \"03:75\""), std::string::npos) << json;
  const std::filesystem::path copy = root / "restored";
  ASSERT_TRUE(new_catalogue(copy));
  const auto r = import_into(copy, {write("backup.json", json)});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.notices.empty());
  EXPECT_EQ(export_text(ExportFormat::Json, copy), json);
}

// A compilation's span of years: the first is taken, and the import says so.
TEST_F(RealFiles, AYearSpanGivesItsFirstYearWithANotice) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> notices;
  };
  const Case cases[] = {
      // A spreadsheet's CSV (LibreOffice Calc, semicolons).
      {"span.csv", "Artist;Album;Year\nJoy Division;Substance;1977-1980\n",
       {"line 2, column 3: year \"1977-1980\" read as 1977"}},
      // Tellico XML.
      {"span.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       "<tellico xmlns=\"http://periapsis.org/tellico/\" syntaxVersion=\"11\">\n"
       " <collection title=\"My Music\" type=\"4\">\n"
       "  <entry id=\"1\">\n"
       "   <title>Substance</title>\n"
       "   <year>1977-1980</year>\n"
       "  </entry>\n"
       " </collection>\n"
       "</tellico>\n",
       {"line 6: year \"1977-1980\" read as 1977"}},
      // A Discogs collection export, whose Released is the release date too: a span is none.
      {"span-discogs.csv",
       "Catalog#,Artist,Title,Label,Format,Rating,Released,release_id,CollectionFolder,Date "
       "Added,Collection Media Condition,Collection Sleeve Condition,Collection Notes\n"
       "FACT 250,Joy Division,Substance,Factory,\"LP, Comp\",,1977/80,28391,Uncategorized,"
       "2021-03-04 10:11:12,,,\n",
       {"line 2, column 7: Released \"1977/80\" read as 1977",
        "line 2, column 7: Released \"1977/80\" is no release date (a year, YYYY-MM or "
        "YYYY-MM-DD): not imported"}},
  };
  for (const Case& c : cases) {
    const std::filesystem::path catalogue = root / (std::string("catalogue-") + c.name);
    ASSERT_TRUE(new_catalogue(catalogue));
    const auto r = import_into(catalogue, {write(c.name, c.bytes)});
    ASSERT_TRUE(r.ok) << c.name << ": " << r.error;
    EXPECT_EQ(notice_texts(r), c.notices) << c.name;
    const auto t = titles(catalogue);
    ASSERT_EQ(t.size(), 1u) << c.name;
    EXPECT_EQ(t[0].title.COPYRIGHT, 1977) << c.name;
  }
}

// A spreadsheet's CSV with a total length column filled in for some albums only.
TEST_F(RealFiles, AnEmptyTotalLengthGivesTheSumOfTheSongsAsAMissingColumnDoes) {
  const std::filesystem::path with = root / "with-column";
  ASSERT_TRUE(new_catalogue(with));
  ASSERT_TRUE(import_into(with, {write("with.csv",
                                       "album,artist,total_length,no,song,length\n"
                                       "Low,David Bowie,,1,Speed of Life,2:46\n"
                                       "Low,David Bowie,,2,Breaking Glass,1:52\n"
                                       "Heroes,David Bowie,00:40:19,1,Beauty and the Beast,3:32\n"
                                       "Lodger,David Bowie,,,,\n")})
                  .ok);
  const std::filesystem::path without = root / "without-column";
  ASSERT_TRUE(new_catalogue(without));
  ASSERT_TRUE(import_into(without, {write("without.csv",
                                          "album,artist,no,song,length\n"
                                          "Low,David Bowie,1,Speed of Life,2:46\n"
                                          "Low,David Bowie,2,Breaking Glass,1:52\n")})
                  .ok);
  const auto a = titles(with), b = titles(without);
  ASSERT_EQ(a.size(), 3u);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].title.TOTAL_LENGTH, (2 * 60 + 46 + 60 + 52) * 100 + 1);
  EXPECT_EQ(a[0].title.TOTAL_LENGTH, b[0].title.TOTAL_LENGTH);
  EXPECT_EQ(a[1].title.TOTAL_LENGTH, (40 * 60 + 19) * 100 + 1);  // as typed
  EXPECT_EQ(a[2].title.TOTAL_LENGTH, 0);                         // no songs, no total
}

// A song without a length is blank in the CSV, as a title without a total length is; a
// CSV that an earlier korven-export wrote ("00:00") still reads as no length.
TEST_F(RealFiles, TheCsvExportLeavesNoLengthBlankAndReadsItsEarlierZeros) {
  const std::string earlier =
      "title_no,title,artist,category,media,tape_source,noise_red,total_length,copyright,"
      "ref_no,comment,cut_no,song_title,author,length,counter\r\n"
      "1,Demo Tape,,,CASSETTE,,None,,,,,1,Untimed,,00:00,0\r\n"
      "1,Demo Tape,,,CASSETTE,,None,,,,,2,Timed,,03:10,0\r\n";
  const auto r = import({write("earlier.csv", earlier)});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.notices.empty());
  const auto t = titles();
  ASSERT_EQ(t.size(), 1u);
  ASSERT_EQ(t[0].songs.size(), 2u);
  EXPECT_EQ(t[0].songs[0].LENGTH, 0);
  EXPECT_EQ(t[0].songs[1].LENGTH, 310);
  EXPECT_EQ(t[0].title.TOTAL_LENGTH, (3 * 60 + 10) * 100 + 1);  // the songs' sum
  const std::string csv = export_text(ExportFormat::Csv);
  EXPECT_NE(csv.find("\r\n1,Demo Tape,,,CASSETTE,,None,00:03:10,,,,1,Untimed,,,0"),
            std::string::npos)
      << csv;
  EXPECT_NE(csv.find("\r\n1,Demo Tape,,,CASSETTE,,None,00:03:10,,,,2,Timed,,03:10,0"),
            std::string::npos)
      << csv;
  // The JSON keeps its own form of no length.
  EXPECT_NE(export_text(ExportFormat::Json)
                .find("\"song_title\": \"Untimed\", \"author\": \"\", "
                      "\"length\": \"00:00\""),
            std::string::npos);
}

// Discogs' collection export: its 13 columns, quoted where a value holds a comma.
const std::string kDiscogsHeader =
    "Catalog#,Artist,Title,Label,Format,Rating,Released,release_id,CollectionFolder,Date "
    "Added,Collection Media Condition,Collection Sleeve Condition,Collection Notes\n";

TEST_F(RealFiles, ADiscogsRowShortOfColumnsIsReportedWithItsLine) {
  const auto r = import(
      {write("collection.csv",
             kDiscogsHeader + "PL 30138,David Bowie,Low,RCA Victor,\"LP, Album\",4,1977,369814,"
                              "Uncategorized,2021-03-04 10:11:12,Near Mint (NM or M-),"
                              "Very Good Plus (VG+),\n"
                              "PL 12522,David Bowie,\"Heroes\",RCA Victor\n"
                              "BOW LP 1,David Bowie,Lodger,RCA Victor,\"LP, Album\",,1979,"
                              "1001,Uncategorized,2021-03-04 10:11:12,,\n")});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.summary.titles, 3);
  EXPECT_EQ(
      notice_texts(r),
      (std::vector<std::string>{
          "line 3: the row has 4 of the header's 13 columns (the others are taken as empty)",
          "line 4: the row has 12 of the header's 13 columns (the others are taken as empty)"}));
  const auto t = titles();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[1].title.TITLE.str(), "Heroes");
  EXPECT_EQ(t[1].title.COMMENT.str(), "");
  ASSERT_TRUE(t[1].details.has_value());
  EXPECT_EQ(t[1].details->LABEL.str(), "RCA Victor");
  EXPECT_EQ(t[1].details->CATALOG_NOS.str(), "PL 12522");
}

TEST_F(RealFiles, ADiscogsColumnOfItsOwnOrARowTooLongIsNotPassedOverInSilence) {
  // A collection's own field, as Discogs adds it after its columns.
  const auto own =
      import({write("own.csv",
                    "Catalog#,Artist,Title,Label,Format,Rating,Released,release_id,"
                    "CollectionFolder,Date Added,Collection Media Condition,"
                    "Collection Sleeve Condition,Collection Notes,Shelf\n"
                    "PL 30138,David Bowie,Low,RCA Victor,LP,,1977,369814,Uncategorized,"
                    "2021-03-04 10:11:12,,,,B3\n")});
  ASSERT_TRUE(own.ok) << own.error;
  EXPECT_EQ(notice_texts(own),
            (std::vector<std::string>{"line 1, column 14: column \"Shelf\" is not imported"}));
  const std::string long_row = write("long.csv", kDiscogsHeader +
                                                     "PL 30138,David Bowie,Low,RCA Victor,LP,,1977,"
                                                     "369814,Uncategorized,,,,Gift, signed\n");
  const auto before = folder(dir);
  const auto r = import({long_row});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(
      r.error,
      long_row + ", line 2, column 14: more fields than the header names (14 where it has 13)");
  EXPECT_EQ(folder(dir), before);
}

// Blanks around a value and a U+FEFF inside one (pasted from a web page, or a second
// file's byte-order mark) are removed from the other programs' files and counted.
TEST_F(RealFiles, TextsOfOtherProgramsAreTrimmedAndLoseTheirByteOrderMarks) {
  const std::string feff = "\xEF\xBB\xBF", nbsp = "\xC2\xA0";
  struct Case {
    const char* name;
    std::string bytes;
    std::string notice;
    long trimmed;  // texts with white space at an end
  };
  const Case cases[] = {
      // A spreadsheet's CSV, a blank after each semicolon as some people type it.
      {"sheet.csv",
       "Title; Artist; Genre\n Rasta Mission ; Tappa" + feff + " Zukie;Reggae " + nbsp + "\n",
       "line 2: artist: 1 byte-order mark (U+FEFF) removed", 3},
      // Tellico XML (its reader drops the blanks of the XML around a value itself).
      {"music.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       "<tellico xmlns=\"http://periapsis.org/tellico/\" syntaxVersion=\"11\">\n"
       " <collection title=\"My Music\" type=\"4\">\n"
       "  <entry id=\"1\">\n"
       "   <title>" +
           nbsp + "Rasta Mission" + nbsp +
           "</title>\n"
           "   <artists><artist>Tappa" +
           feff +
           " Zukie</artist></artists>\n"
           "   <genres><genre>&#x3000;Reggae\t</genre></genres>\n"
           "  </entry>\n"
           " </collection>\n"
           "</tellico>\n",
       "line 4: artist: 1 byte-order mark (U+FEFF) removed", 2},
      // A Discogs collection export.
      {"discogs.csv",
       kDiscogsHeader + "RTC 1, Tappa" + feff +
           " Zukie,\" Rasta Mission\",Stars,LP,,1978,1,"
           "\tReggae ,2021-03-04 10:11:12,,,\n",
       "line 2: artist: 1 byte-order mark (U+FEFF) removed", 3},
  };
  for (const Case& c : cases) {
    const std::filesystem::path catalogue = root / (std::string("catalogue-") + c.name);
    ASSERT_TRUE(new_catalogue(catalogue));
    const auto r = import_into(catalogue, {write(c.name, c.bytes)});
    ASSERT_TRUE(r.ok) << c.name << ": " << r.error;
    const auto t = titles(catalogue);
    ASSERT_EQ(t.size(), 1u) << c.name;
    EXPECT_EQ(t[0].title.TITLE.str(), "Rasta Mission") << c.name;
    EXPECT_EQ(t[0].title.ARTIST.str(), "Tappa Zukie") << c.name;
    EXPECT_EQ(t[0].title.CATEGORY.str(), "Reggae") << c.name;
    EXPECT_EQ(r.summary.fields_trimmed, c.trimmed) << c.name;
    EXPECT_EQ(r.summary.marks_removed, 1) << c.name;
    EXPECT_EQ(r.summary.fields_changed, 0) << c.name;
    EXPECT_EQ(notice_texts(r), std::vector<std::string>{c.notice}) << c.name;
  }
}

// korven-export's JSON keeps every text exactly, blanks and U+FEFF included.
TEST_F(RealFiles, TheOwnJsonKeepsItsTextsAsWritten) {
  const std::string json =
      "{\"format\": \"korven-catalogue\", \"version\": 1, \"titles\": [{\"title_no\": 1, "
      "\"title\": \" Rasta Mission\", \"artist\": \"Tappa\xEF\xBB\xBF Zukie\", \"songs\": "
      "[{\"cut_no\": 1, \"song_title\": \" Dread\"}]}]}";
  const auto r = import({write("backup.json", json)});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.notices.empty());
  EXPECT_EQ(r.summary.fields_trimmed, 0);
  const auto t = titles();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].title.TITLE.str(), " Rasta Mission");
  EXPECT_EQ(t[0].title.ARTIST.str(), "Tappa\xEF\xBB\xBF Zukie");
  EXPECT_EQ(t[0].songs.at(0).SONG_TITLE.str(), " Dread");
}

// Per-track spreadsheets, where "title" is the song's and "album" the title's.
TEST_F(RealFiles, PerTrackSpreadsheetsTakeTitleForTheSongTitle) {
  struct Want {
    int32_t no;
    std::string title;
    std::vector<std::string> songs;
  };
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Want> titles;
    std::vector<std::string> notices;
  };
  const Case cases[] = {
      // A track list as music metadata sets publish it: album and track ids, one row a track.
      {"ids.csv",
       "album_id,artist,album,track_id,title\n"
       "118668,Can,Tago Mago,1001,Paperhouse\n"
       "118668,Can,Tago Mago,1002,Mushroom\n"
       "118669,Can,Ege Bamyasi,1003,Pinch\n",
       {{118668, "Tago Mago", {"Paperhouse", "Mushroom"}}, {118669, "Ege Bamyasi", {"Pinch"}}},
       {"line 1, column 4: column \"track_id\" is not imported",
        "line 1, column 5: column \"title\" is read as the song title and \"album\" as the "
        "title: the rows are tracks"}},
      // The same without the album ids.
      {"no-ids.csv",
       "artist,album,track_id,title\n"
       "Can,Tago Mago,1001,Paperhouse\n"
       "Can,Tago Mago,1002,Mushroom\n"
       "Can,Ege Bamyasi,1003,Pinch\n",
       {{1, "Tago Mago", {"Paperhouse", "Mushroom"}}, {2, "Ege Bamyasi", {"Pinch"}}},
       {"line 1, column 3: column \"track_id\" is not imported",
        "line 1, column 4: column \"title\" is read as the song title and \"album\" as the "
        "title: the rows are tracks"}},
      // A record list typed into a spreadsheet, saved with semicolons.
      {"typed.csv",
       "Artist;Album;Year;Format;Track;Title;Length\n"
       "Can;Tago Mago;1971;LP;1;Paperhouse;7:29\n"
       "Can;Tago Mago;1971;LP;2;Mushroom;4:03\n"
       "Can;Ege Bamyasi;1972;LP;1;Pinch;9:28\n",
       {{1, "Tago Mago", {"Paperhouse", "Mushroom"}}, {2, "Ege Bamyasi", {"Pinch"}}},
       {"line 1, column 6: column \"Title\" is read as the song title and \"Album\" as the "
        "title: the rows are tracks"}},
      // No song column at all: the rows are tracks because they share an album.
      {"shared.csv",
       "album,artist,title\nTago Mago,Can,Paperhouse\nTago Mago,Can,Mushroom\n",
       {{1, "Tago Mago", {"Paperhouse", "Mushroom"}}},
       {"line 1, column 3: column \"title\" is read as the song title and \"album\" as the "
        "title: the rows are tracks"}},
      // One row an album, nothing of a track: the first title column is the title.
      {"albums.csv",
       "album,artist,title\nTago Mago,Can,Tago Mago\nEge Bamyasi,Can,Ege Bamyasi\n",
       {{1, "Tago Mago", {}}, {2, "Ege Bamyasi", {}}},
       {"line 1, column 3: column \"title\" is not imported"}},
      // A track's own artist is a song's column too: the rows are tracks.
      {"track-artist.csv",
       "album,artist,title,track artist\n"
       "Tago Mago,Can,Paperhouse,Damo Suzuki\n"
       "Ege Bamyasi,Can,Pinch,Damo Suzuki\n",
       {{1, "Tago Mago", {"Paperhouse"}}, {2, "Ege Bamyasi", {"Pinch"}}},
       {"line 1, column 3: column \"title\" is read as the song title and \"album\" as the "
        "title: the rows are tracks"}},
      // A disc column alone makes no tracks: one row an album, and the disc has no home.
      {"discs.csv",
       "album,artist,title,disc\nTago Mago,Can,Tago Mago,1\nEge Bamyasi,Can,Ege Bamyasi,1\n",
       {{1, "Tago Mago", {}}, {2, "Ege Bamyasi", {}}},
       {"line 1, column 3: column \"title\" is not imported",
        "line 1, column 4: column \"disc\" is not imported: it is a song's disc, and the rows "
        "are titles"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path catalogue = root / (std::string("catalogue-") + c.name);
    ASSERT_TRUE(new_catalogue(catalogue));
    const auto r = import_into(catalogue, {write(c.name, c.bytes)});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(notice_texts(r), c.notices);
    const auto t = titles(catalogue);
    ASSERT_EQ(t.size(), c.titles.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
      EXPECT_EQ(t[i].title.TITLE_NO, c.titles[i].no);
      EXPECT_EQ(t[i].title.TITLE.str(), c.titles[i].title);
      EXPECT_EQ(t[i].title.ARTIST.str(), "Can");
      std::vector<std::string> songs;
      for (const auto& s : t[i].songs) songs.push_back(s.SONG_TITLE.str());
      EXPECT_EQ(songs, c.titles[i].songs);
    }
  }
}

TEST_F(RealFiles, AColumnLeftOutIsSaidAlsoWhenTheImportFails) {
  // The rows of album 1 do not follow one another: its number comes twice.
  const std::string path = write("unsorted.csv",
                                 "album_id,album,track_id,title,plays,\n"
                                 "1,Tago Mago,1001,Paperhouse,5,\n"
                                 "2,Ege Bamyasi,1003,Pinch,4,Side A\n"
                                 "1,Tago Mago,1002,Mushroom,5,\n");
  const auto before = folder(dir);
  const auto r = import({path});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, path + ", line 4: title number 1 is taken already (line 2)");
  EXPECT_EQ(notice_texts(r), (std::vector<std::string>{
                                 "line 1, column 3: column \"track_id\" is not imported",
                                 "line 1, column 4: column \"title\" is read as the song title "
                                 "and \"album\" as the title: the rows are tracks",
                                 "line 1, column 5: column \"plays\" is not imported",
                                 "line 3, column 6: column 6 has no name in the header and is "
                                 "not imported"}));
  EXPECT_EQ(folder(dir), before);
}

}  // namespace
}  // namespace kv::exchange::test
