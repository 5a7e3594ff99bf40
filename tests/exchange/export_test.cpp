// The export's bytes, its round trips through the import, and its copy of the files.
#include <atomic>
#include <fstream>
#include <thread>

#include "exchange/catalogue.hpp"
#include "exchange/fixture.hpp"

namespace kv::exchange::test {
namespace {

using namespace data;
namespace fs = std::filesystem;

// Stores its catalogue through the data layer and not by an import, so that the expected exports
// rest on known records. The count of added titles belongs to the fixture because title numbers
// must not repeat between two writers of one test.
class Export : public ExchangeTest {
 protected:
  // Two titles (numbers 1 and 3), songs with a comma and a counter, an unused artist.
  void fill() {
    // A fatal failure leaves only the function it happens in. This wrapper ends fill() here, and
    // the tests wrap fill() likewise so as not to go on with half a catalogue.
    ASSERT_NO_FATAL_FAILURE(with_files([](Catalogue& cat) {
      // Stored in this order but exported as Unused, Zoë: the list comes out sorted, and it is
      // written whole, with names that no title uses.
      for (const char* a : {"Zoë", "Unused"}) {
        ArtistRecord artist;
        artist.ARTIST = a;
        EXPECT_TRUE(cat.artists.add(artist).ok());
      }
      CategoryRecord category;
      category.CATEGORY = "Jazz";
      EXPECT_TRUE(cat.categories.add(category).ok());
      for (const char* m : {"CD", "CASSETTE"}) {
        MediaRecord medium;
        medium.MEDIA = m;
        EXPECT_TRUE(cat.media.add(medium).ok());
      }
      TitleRecord t;
      // The gap between 1 and 3 shows that the stored number is exported and not a running count.
      t.TITLE_NO = 1;
      t.TITLE = "Zoë's Œuvre";
      t.ARTIST = "Zoë";
      t.CATEGORY = "Jazz";
      t.MEDIA = "CASSETTE";
      t.TAPE_SOURCE = "CD";
      t.NOISE_RED = "Dbx";
      // Exported as 00:43:10. That is 2590 seconds or 259000 hundredths, and the stored number is
      // one more. The title "Empty" leaves the field unset and gets an empty text.
      t.TOTAL_LENGTH = 259001;
      t.COPYRIGHT = 1981;
      t.REF_NO = "A1";
      t.COMMENT = "Live, \"mostly\"";
      EXPECT_TRUE(cat.titles.add(t).ok());
      TitleRecord empty;
      empty.TITLE_NO = 3;
      empty.TITLE = "Empty";
      EXPECT_TRUE(cat.titles.add(empty).ok());
      // The second song is stored first, so the order in the export has to come from the cut
      // numbers.
      CutRecord three;
      three.TITLE_NO = 1;
      three.CUT_NO = 2;
      three.SONG_TITLE = "Three";
      // Minutes times 100 plus seconds, not a count of seconds: 1205 is exported as 12:05, and the
      // 425 below as 04:25.
      three.LENGTH = 1205;
      three.COUNTER = 123;
      EXPECT_TRUE(cat.songs.add(three).ok());
      CutRecord one;
      one.TITLE_NO = 1;
      one.CUT_NO = 1;
      one.SONG_TITLE = "One, two";
      one.AUTHOR = "Zoë";
      one.LENGTH = 425;
      EXPECT_TRUE(cat.songs.add(one).ok());
      // Every detail of title 1, the details of its second song, a loan that came back
      // and one that is out.
      DetailRecord d;
      d.TITLE_NO = 1;
      d.LABEL = "Kling Klang, EMI";
      // A line break parts the values of a list: JSON writes an array of two, CSV the single cell
      // "1C 064-82 306; SD 7200".
      d.CATALOG_NOS = "1C 064-82 306\nSD 7200";
      d.BARCODE = "4006381333931";
      d.RELEASED = "1977-05";
      d.COUNTRY = "Germany";
      d.FORMAT = "2xLP, Album, \"Gatefold\"";
      d.DISCS = 2;
      d.MEDIA_COND = "VG+";
      d.SLEEVE_COND = "G";
      d.RATING = 4;
      d.ADDED = "2020-01-02";
      d.BOUGHT = "2019-12-24";
      d.PRICE = 1250;
      d.CURRENCY = "EUR";
      d.WHERE_BOUGHT = "Flohmarkt, Köln";
      d.LOCATION = "Shelf 3";
      d.TAGS = "krautrock\ngift";
      d.DISCOGS_ID = "412";
      d.MB_ID = "0b6e8cbb-5d7c-4c1f-9a0b-8d0b0a5f3c11";
      d.FULL_TITLE = "Zoë's Œuvre: The Complete Recordings, Remastered";
      d.FULL_ARTIST = "Zoë and the Orchestra of the Eighteenth Century";
      EXPECT_TRUE(cat.details.add(d).ok());
      // The first song gets no such record and so shows the form without it: three keys fewer in
      // JSON, three empty cells in CSV.
      SongDetailRecord sd;
      sd.TITLE_NO = 1;
      sd.CUT_NO = 2;
      sd.DISC = 2;
      sd.ARTIST = "Guest, \"the\" Band";
      sd.FULL_TITLE = "Three (Live at the Philharmonie, 12 May 1981)";
      EXPECT_TRUE(cat.song_details.add(sd).ok());
      LoanRecord back;
      back.TITLE_NO = 1;
      back.BORROWER = "Anna";
      back.LENT = "2021-03-01";
      back.DUE = "2021-04-01";
      back.RETURNED = "2021-03-20";
      EXPECT_TRUE(cat.loans.add(back).ok());
      LoanRecord out;
      out.TITLE_NO = 1;
      out.BORROWER = "Björn";
      out.LENT = "2024-06-30";
      EXPECT_TRUE(cat.loans.add(out).ok());
    }));
  }
  // A writer that adds a title between the copy and its second read, on the first `times`
  // attempts (on every one when times is negative), counting its writes.
  std::function<void()> writer(int times, int& writes) {
    // The counter is captured by reference and the fixture by pointer, so both have to outlive the
    // Patience that carries this function.
    return [this, times, &writes] {
      // Once the allowed writes are used up the files stay as they are, so the next pair of reads
      // agrees and the export can succeed.
      if (times >= 0 && writes >= times) return;
      ++writes;
      // Starts at 101, clear of the numbers 1 and 3 that fill() uses.
      const int n = 100 + ++added_;
      with_files([n](Catalogue& cat) {
        TitleRecord t;
        t.TITLE_NO = n;
        t.TITLE = "Written meanwhile " + std::to_string(n);
        const Status added = cat.titles.add(t);
        ASSERT_TRUE(added.ok()) << added.text();
      });
    };
  }
  int added_ = 0;  // titles the writers added
};

// The CSV header: the columns of the first version, then those added after them.
const std::string kCsvHeader =
    "title_no,title,artist,category,media,tape_source,noise_red,total_length,copyright,"
    "ref_no,comment,cut_no,song_title,author,length,counter,label,catalog_nos,barcode,"
    "released,country,format,discs,media_cond,sleeve_cond,rating,added,bought,price,"
    "currency,where_bought,location,tags,discogs_id,mb_id,full_title,full_artist,disc,"
    "song_artist,song_full_title,loan_borrower,loan_lent,loan_due,loan_returned\r\n";

TEST_F(Export, JsonByteForByte) {
  ASSERT_NO_FATAL_FAILURE(fill());
  EXPECT_EQ(export_text(ExportFormat::Json),
            "{\n"
            "  \"format\": \"korven-catalogue\",\n"
            "  \"version\": 2,\n"
            "  \"artists\": [\n"
            "    \"Unused\",\n"
            "    \"Zoë\"\n"
            "  ],\n"
            "  \"categories\": [\n"
            "    \"Jazz\"\n"
            "  ],\n"
            "  \"media\": [\n"
            "    \"CASSETTE\",\n"
            "    \"CD\"\n"
            "  ],\n"
            "  \"titles\": [\n"
            "    {\n"
            "      \"title_no\": 1,\n"
            "      \"title\": \"Zoë's Œuvre\",\n"
            "      \"artist\": \"Zoë\",\n"
            "      \"category\": \"Jazz\",\n"
            "      \"media\": \"CASSETTE\",\n"
            "      \"tape_source\": \"CD\",\n"
            "      \"noise_red\": \"Dbx\",\n"
            "      \"total_length\": \"00:43:10\",\n"
            "      \"copyright\": 1981,\n"
            "      \"ref_no\": \"A1\",\n"
            "      \"comment\": \"Live, \\\"mostly\\\"\",\n"
            "      \"details\": {\n"
            "        \"label\": \"Kling Klang, EMI\",\n"
            "        \"catalog_nos\": [\"1C 064-82 306\", \"SD 7200\"],\n"
            "        \"barcode\": \"4006381333931\",\n"
            "        \"released\": \"1977-05\",\n"
            "        \"country\": \"Germany\",\n"
            "        \"format\": \"2xLP, Album, \\\"Gatefold\\\"\",\n"
            "        \"discs\": 2,\n"
            "        \"media_cond\": \"VG+\",\n"
            "        \"sleeve_cond\": \"G\",\n"
            "        \"rating\": 4,\n"
            "        \"added\": \"2020-01-02\",\n"
            "        \"bought\": \"2019-12-24\",\n"
            "        \"price\": \"12.50\",\n"
            "        \"currency\": \"EUR\",\n"
            "        \"where_bought\": \"Flohmarkt, Köln\",\n"
            "        \"location\": \"Shelf 3\",\n"
            "        \"tags\": [\"krautrock\", \"gift\"],\n"
            "        \"discogs_id\": \"412\",\n"
            "        \"mb_id\": \"0b6e8cbb-5d7c-4c1f-9a0b-8d0b0a5f3c11\",\n"
            "        \"full_title\": \"Zoë's Œuvre: The Complete Recordings, Remastered\",\n"
            "        \"full_artist\": \"Zoë and the Orchestra of the Eighteenth Century\"\n"
            "      },\n"
            "      \"loans\": [\n"
            "        {\"borrower\": \"Anna\", \"lent\": \"2021-03-01\", \"due\": \"2021-04-01\", "
            "\"returned\": \"2021-03-20\"},\n"
            "        {\"borrower\": \"Björn\", \"lent\": \"2024-06-30\", \"due\": \"\", \"returned\": "
            "\"\"}\n"
            "      ],\n"
            "      \"songs\": [\n"
            "        {\"cut_no\": 1, \"song_title\": \"One, two\", \"author\": \"Zoë\", \"length\": "
            "\"04:25\", \"counter\": 0},\n"
            "        {\"cut_no\": 2, \"song_title\": \"Three\", \"author\": \"\", \"length\": "
            "\"12:05\", \"counter\": 123, \"disc\": 2, \"song_artist\": \"Guest, \\\"the\\\" Band\", "
            "\"song_full_title\": \"Three (Live at the Philharmonie, 12 May 1981)\"}\n"
            "      ]\n"
            "    },\n"
            "    {\n"
            "      \"title_no\": 3,\n"
            "      \"title\": \"Empty\",\n"
            "      \"artist\": \"\",\n"
            "      \"category\": \"\",\n"
            "      \"media\": \"\",\n"
            "      \"tape_source\": \"\",\n"
            "      \"noise_red\": \"\",\n"
            "      \"total_length\": \"\",\n"
            "      \"copyright\": 0,\n"
            "      \"ref_no\": \"\",\n"
            "      \"comment\": \"\",\n"
            "      \"songs\": []\n"
            "    }\n"
            "  ]\n"
            "}\n");
}

TEST_F(Export, AnEmptyCatalogueIsAValidDocument) {
  // Without fill() the four lists are still written, as [], and the CSV is the header row alone.
  EXPECT_EQ(export_text(ExportFormat::Json),
            "{\n  \"format\": \"korven-catalogue\",\n  \"version\": 2,\n  \"artists\": [],\n"
            "  \"categories\": [],\n  \"media\": [],\n  \"titles\": []\n}\n");
  EXPECT_EQ(export_text(ExportFormat::Csv),
            kCsvHeader);
}

TEST_F(Export, CsvByteForByte) {
  ASSERT_NO_FATAL_FAILURE(fill());
  // The details' columns and the loans' (their values in step), as every song row has them.
  const std::string details =
      "\"Kling Klang, EMI\",1C 064-82 306; SD 7200,4006381333931,1977-05,Germany,"
      "\"2xLP, Album, \"\"Gatefold\"\"\",2,VG+,G,4,2020-01-02,2019-12-24,12.50,EUR,"
      "\"Flohmarkt, Köln\",Shelf 3,krautrock; gift,412,0b6e8cbb-5d7c-4c1f-9a0b-8d0b0a5f3c11,"
      "\"Zoë's Œuvre: The Complete Recordings, Remastered\","
      "Zoë and the Orchestra of the Eighteenth Century";
  // Each column lists one value per loan in the same order. Björn's loan has no due date, so that
  // column ends in a bare semicolon: "2021-04-01;". Without it the dates could no longer be
  // matched to their borrowers.
  const std::string loans = "Anna; Björn,2021-03-01; 2024-06-30,2021-04-01;,2021-03-20;";
  EXPECT_EQ(export_text(ExportFormat::Csv),
            kCsvHeader +
            "1,Zoë's Œuvre,Zoë,Jazz,CASSETTE,CD,Dbx,00:43:10,1981,A1,\"Live, \"\"mostly\"\"\",1,"
            "\"One, two\",Zoë,04:25,0," + details + ",,,," + loans + "\r\n"
            "1,Zoë's Œuvre,Zoë,Jazz,CASSETTE,CD,Dbx,00:43:10,1981,A1,\"Live, \"\"mostly\"\"\",2,"
            "Three,,12:05,123," + details + ",2,\"Guest, \"\"the\"\" Band\","
            "\"Three (Live at the Philharmonie, 12 May 1981)\"," + loans + "\r\n"
            "3,Empty" + std::string(42, ',') + "\r\n");
}

// Compares by position, so both sides must be in the same order. Details and loans are not looked
// at here; the CSV round trip covers them by comparing the two exports as text.
void expect_same_records(const std::vector<StoredTitle>& a, const std::vector<StoredTitle>& b) {
  // The loop reads b by the indexes of a, so unequal sizes have to end the comparison here. The
  // songs are guarded in the same way.
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE("title " + std::to_string(a[i].title.TITLE_NO));
    const TitleRecord &x = a[i].title, &y = b[i].title;
    EXPECT_EQ(x.TITLE_NO, y.TITLE_NO);
    EXPECT_EQ(x.TITLE, y.TITLE);
    EXPECT_EQ(x.ARTIST, y.ARTIST);
    EXPECT_EQ(x.CATEGORY, y.CATEGORY);
    EXPECT_EQ(x.MEDIA, y.MEDIA);
    EXPECT_EQ(x.TAPE_SOURCE, y.TAPE_SOURCE);
    EXPECT_EQ(x.NOISE_RED, y.NOISE_RED);
    EXPECT_EQ(x.TOTAL_LENGTH, y.TOTAL_LENGTH);
    EXPECT_EQ(x.COPYRIGHT, y.COPYRIGHT);
    EXPECT_EQ(x.REF_NO, y.REF_NO);
    EXPECT_EQ(x.COMMENT, y.COMMENT);
    ASSERT_EQ(a[i].songs.size(), b[i].songs.size());
    for (std::size_t k = 0; k < a[i].songs.size(); ++k) {
      const CutRecord &s = a[i].songs[k], &t = b[i].songs[k];
      EXPECT_EQ(s.CUT_NO, t.CUT_NO);
      EXPECT_EQ(s.SONG_TITLE, t.SONG_TITLE);
      EXPECT_EQ(s.AUTHOR, t.AUTHOR);
      EXPECT_EQ(s.LENGTH, t.LENGTH);
      EXPECT_EQ(s.COUNTER, t.COUNTER);
    }
  }
}

TEST_F(Export, JsonRoundTripIsByteIdentical) {
  ASSERT_NO_FATAL_FAILURE(fill());
  // Adds the sample's 347 titles to the two of fill(), so the round trip covers plain bulk data as
  // well as the awkward cases.
  ASSERT_TRUE(import({std::string(KORVEN_SOURCE_DIR) + "/share/chinook-tracks.csv"}).ok);
  const std::string first = export_text(ExportFormat::Json);
  const fs::path copy = root / "restored";
  ASSERT_TRUE(new_catalogue(copy));
  const auto r = import_into(copy, {write("backup.json", first)});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.summary.titles, 2 + 347);
  EXPECT_EQ(r.summary.fields_cut, 0);
  // Equal bytes also cover what no record comparison here looks at: the details, the loans and the
  // artist Unused, who has a place in the JSON list.
  EXPECT_EQ(export_text(ExportFormat::Json, copy), first);
}

TEST_F(Export, CsvRoundTripKeepsEveryRecord) {
  ASSERT_NO_FATAL_FAILURE(fill());
  ASSERT_TRUE(import({std::string(KORVEN_SOURCE_DIR) + "/share/chinook-tracks.csv"}).ok);
  // CSV has rows for titles and their songs but no lists of names, so the artist Unused does not
  // travel with it. The test therefore compares the stored titles and songs, and then the CSV of
  // both catalogues.
  const std::string first = export_text(ExportFormat::Csv);
  const fs::path copy = root / "restored";
  ASSERT_TRUE(new_catalogue(copy));
  const auto r = import_into(copy, {write("backup.csv", first)});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.summary.fields_cut, 0);
  EXPECT_EQ(notice_texts(r), std::vector<std::string>{});
  ASSERT_NO_FATAL_FAILURE(expect_same_records(titles(), titles(copy)));
  EXPECT_EQ(export_text(ExportFormat::Csv, copy), first);
}

TEST_F(Export, BytesThatAreNotUtf8AreReplacedWithAWarning) {
  // Stored through the data layer, which keeps the lone byte E9 as it is. The export still
  // succeeds, but it must not pass that byte on into a UTF-8 document.
  ASSERT_NO_FATAL_FAILURE(with_files([](Catalogue& cat) {
    TitleRecord t;
    t.TITLE_NO = 7;
    t.TITLE = "Caf\xE9";
    EXPECT_TRUE(cat.titles.add(t).ok());
  }));
  std::ostringstream out;
  const ExportResult r = export_catalogue(dir, ExportFormat::Json, out);
  ASSERT_TRUE(r.ok);
  EXPECT_NE(out.str().find("\"title\": \"Caf\xEF\xBF\xBD\""), std::string::npos);
  EXPECT_EQ(r.warnings,
            (std::vector<std::string>{"title number 7: title holds bytes that are not UTF-8, written as U+FFFD"}));
}

TEST_F(Export, WaitsWhileAWriteIsUnderWayInsteadOfReadingHalfOfIt) {
  ASSERT_NO_FATAL_FAILURE(fill());
  // A rollback journal holding a transaction, as while korven commits.
  const fs::path journal = dir / "KVTITLE.DAT-journal";
  // The stream is a temporary, so the journal is flushed and closed at the end of this statement,
  // before the export looks for it.
  std::ofstream(journal, std::ios::binary)
      << std::string("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) << std::string(512, '\0');
  std::atomic<bool> finished{false};
  std::thread writer([&] {
    // Has to stay shorter than the export's default patience, or the export would give up before
    // the journal is gone.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    fs::remove(journal);
    finished = true;
  });
  std::ostringstream out;
  const ExportResult r = export_catalogue(dir, ExportFormat::Csv, out);
  // Taken before the join: afterwards the flag is true in any case and would prove nothing.
  const bool waited = finished;
  // Comes before the checks, since a std::thread destroyed while still joinable ends the whole
  // program.
  writer.join();
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(waited) << "the copy was taken while the journal was live";
  EXPECT_EQ(r.titles, 2);
}

// A journal that no program is working on (korven killed during a write, or an import on
// a full disk before it rolled back itself): the export and the dry run say so, and what
// plays it back.
TEST_F(Export, AJournalLeftByAProgramThatStoppedIsNamedAsSuch) {
  ASSERT_NO_FATAL_FAILURE(fill());
  std::ofstream(dir / "KVTITLE.DAT-journal", std::ios::binary)
      << std::string("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) << std::string(512, '\0');
  std::ostringstream out;
  // With a wait of 0 the export does not sit out the journal, which nobody removes in this test.
  // The error differs from kAlwaysWritten, which stands for files that keep changing.
  const ExportResult r = export_catalogue(dir, ExportFormat::Csv, out, Patience{.wait = std::chrono::milliseconds(0)});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, kLeftJournal);
  ImportOptions dry;
  dry.dry_run = true;
  dry.wait = std::chrono::milliseconds(0);
  // The dry run meets the same journal and has to report it in the same words as the export.
  const ImportResult d = import({write("x.csv", "title\nX\n")}, dry);
  EXPECT_FALSE(d.ok);
  EXPECT_EQ(d.error, kLeftJournal);
}

TEST_F(Export, ACatalogueChangedBetweenEveryTwoReadsMakesTheExportGiveUp) {
  ASSERT_NO_FATAL_FAILURE(fill());
  const std::string before = export_text(ExportFormat::Json);
  for (const int wait_ms : {0, 30}) {
    int writes = 0;
    // A negative count makes the writer add a title between every two reads, so no copy ever
    // matches its second read. The numbers go on from the first pass to the second, because the
    // titles of the first stay stored.
    const Patience patience{.wait = std::chrono::milliseconds(wait_ms),
                            .between_reads = writer(-1, writes)};
    std::ostringstream out;
    const ExportResult r = export_catalogue(dir, ExportFormat::Json, out, patience);
    EXPECT_FALSE(r.ok) << wait_ms;
    EXPECT_EQ(r.error, kAlwaysWritten) << wait_ms;
    EXPECT_TRUE(out.str().empty()) << "nothing of a copy that did not hold is written";
    EXPECT_GE(writes, 1) << "the files were read at least once";
    // Only a wait of 0 fixes the number of tries. With 30 ms it depends on the speed of the
    // machine, hence the mere lower bound above.
    if (wait_ms == 0) {
      EXPECT_EQ(writes, 1) << "no patience: one try";
    }
  }
  EXPECT_NE(export_text(ExportFormat::Json), before) << "the writer's titles are stored";
}

TEST_F(Export, ACopyIsReadAgainUntilItHoldsAndHasTheLastChange) {
  ASSERT_NO_FATAL_FAILURE(fill());
  int writes = 0;
  // The first three attempts each find a title added after the copy was made and are thrown away;
  // the fourth finds no change and is kept.
  const Patience patience{.between_reads = writer(3, writes)};
  std::ostringstream out;
  const ExportResult r = export_catalogue(dir, ExportFormat::Csv, out, patience);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(writes, 3);
  EXPECT_EQ(r.titles, 5) << "the two titles and the three written meanwhile";
  // 103 is the third title written, 100 + 3, so the copy that was kept holds the last change and
  // not an earlier state.
  EXPECT_NE(out.str().find("Written meanwhile 103"), std::string::npos);
  EXPECT_EQ(out.str(), export_text(ExportFormat::Csv)) << "the copy is the catalogue as it is now";
}

TEST_F(Export, AFolderWithoutACatalogueIsRefused) {
  const fs::path empty = root / "none";
  // The folder itself exists, so the refusal is about the missing KVDEF.DAT and not about the
  // path.
  fs::create_directories(empty);
  std::ostringstream out;
  const ExportResult r = export_catalogue(empty, ExportFormat::Json, out);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "no catalogue in " + empty.string() +
                         ": KVDEF.DAT is missing (korven-init prepares a catalogue folder)");
  EXPECT_TRUE(out.str().empty());
}

}  // namespace
}  // namespace kv::exchange::test
