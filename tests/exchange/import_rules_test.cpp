// The rules every import keeps: numbers, duplicates, one unit, dry runs, the lock.
#include <sys/wait.h>
#include <unistd.h>

#include "exchange/catalogue.hpp"
#include "exchange/fixture.hpp"
#include "support/stop.hpp"

namespace kv::exchange::test {
namespace {

using namespace data;

// The tests import small sheets into the fixture's catalogue, often twice or over titles added
// beforehand through with_files, and compare the result's counters and notices with what is
// stored. Where an import must change nothing, folder(dir) is taken before and after and the two
// are compared, which also catches files that were created or left behind. One test forks a second
// process that keeps the catalogue open, to show how an import behaves against its lock.
class ImportRules : public ExchangeTest {};

// Two titles and three songs: the two rows of "One" are gathered into one title.
const std::string kSheet =
    "title,artist,media,song,length\n"
    "One,A,CD,s1,1:00\n"
    "One,A,CD,s2,2:00\n"
    "Two,B,Cass,t1,3:00\n";

// A title is a duplicate only if title, artist and medium all match, without regard to case. Each
// row of the second file tests one part: the first matches in all three, the second differs in the
// medium, the third in the artist.
TEST_F(ImportRules, ATitleInTheCatalogueIsSkippedUnlessDuplicatesAreAllowed) {
  const std::string f = write("s.csv", kSheet);
  ASSERT_TRUE(import({f}).ok);
  const auto again = import({write("again.csv",
                                   "title,artist,media\n"
                                   "ONE,a,cd\n"      // the same the way keys compare
                                   "One,A,Vinyl\n"   // another medium
                                   "Two,C,Cass\n")});  // another artist
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(again.summary.duplicates, 1);
  EXPECT_EQ(again.summary.titles, 2);
  EXPECT_EQ(notice_texts(again),
            (std::vector<std::string>{"line 2: \"ONE\" by a on CD is in the catalogue already: skipped"}));
  ImportOptions allow;
  allow.allow_duplicates = true;
  const auto allowed = import({f}, allow);
  ASSERT_TRUE(allowed.ok);
  EXPECT_EQ(allowed.summary.duplicates, 0);
  EXPECT_EQ(allowed.summary.titles, 2);
  // Two titles from the first import, two that were not duplicates, and two more from the repeat
  // with duplicates allowed.
  EXPECT_EQ(titles().size(), 6u);
}

// Into a large catalogue a small import keeps every key as it adds (rebuilding the keys
// would sort all the titles held before): what it adds is found along each key at once,
// beside the titles held before.
constexpr int kHeld = 10001;  // more than a catalogue whose keys an import defers at once

TEST_F(ImportRules, ASmallImportIntoALargeCatalogueIsFoundAlongEveryKey) {
  ASSERT_NO_FATAL_FAILURE(with_files([](Catalogue& cat) {
    ASSERT_TRUE(cat.titles.stream().ok());
    for (int32_t n = 1; n <= kHeld; ++n) {
      TitleRecord t;
      t.TITLE_NO = n;
      t.TITLE = "Held " + std::to_string(n);
      // The held artists run from Z0 to Z49 and so sort after the imported A and B. The walk along
      // the artist key below relies on this: it meets A, then B, then Z0.
      t.ARTIST = "Z" + std::to_string(n % 50);
      t.MEDIA = "CD";
      ASSERT_TRUE(cat.titles.add(t).ok());
    }
    ASSERT_TRUE(cat.titles.flush().ok());
  }));
  const auto r = import({write("s.csv", kSheet)});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.summary.titles, 2);
  ASSERT_NO_FATAL_FAILURE(with_files([](Catalogue& cat) {
    EXPECT_EQ(cat.titles.records(), kHeld + 2);
    TitleRecord t = cleared<TitleRecord>();
    // Lower case is used on purpose, as the key must find "Cass" and "B" all the same. The record
    // is cleared first so that no leftover value takes part in the search.
    t.MEDIA = "cass";
    t.ARTIST = "b";
    ASSERT_TRUE(cat.titles.get(TitleRecord::MEDIA_KEY, t).ok());
    EXPECT_EQ(t.TITLE.str(), "Two");
    // The numbers go on from the highest held: "One" gets 10002 and "Two" 10003.
    EXPECT_EQ(t.TITLE_NO, kHeld + 2);
    // After the lookup above, the record holds all of "Two", so it is cleared again before the
    // next key is filled in.
    t = cleared<TitleRecord>();
    t.ARTIST = "A";
    ASSERT_TRUE(cat.titles.get(TitleRecord::ARTIST_KEY, t).ok());
    EXPECT_EQ(t.TITLE.str(), "One");
    // The first title along the artist key is still a held one, and the last the new B.
    cat.titles.set(TitleRecord::ARTIST_KEY);
    ASSERT_TRUE(cat.titles.next(t).ok());
    EXPECT_EQ(t.ARTIST.str(), "A");
    ASSERT_TRUE(cat.titles.next(t).ok());
    EXPECT_EQ(t.ARTIST.str(), "B");
    ASSERT_TRUE(cat.titles.next(t).ok());
    EXPECT_EQ(t.ARTIST.str(), "Z0");
    CutRecord song = cleared<CutRecord>();
    song.SONG_TITLE = "t1";
    ASSERT_TRUE(cat.songs.get(CutRecord::CUT_KEY, song).ok());
    // The song must carry the number its title was given in this catalogue, or it would belong to
    // no title or to another one.
    EXPECT_EQ(song.TITLE_NO, kHeld + 2);
  }));
}

// Duplicates are sought among the titles held before the import, not among those of the same file.
// Rows without a song are not gathered either, so each is a title of its own.
TEST_F(ImportRules, TwoEqualTitlesInOneFileAreBothImported) {
  const auto r = import({write("twice.csv", "title,artist,media\nSame,A,CD\nSame,A,CD\n")});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.summary.titles, 2);  // two copies of one release are two titles
  EXPECT_EQ(r.summary.duplicates, 0);
}

// With 3 and 7 held, the next numbers are 8 and 9: numbering goes on after the highest, and the
// gaps below it are not filled.
TEST_F(ImportRules, NewTitlesGetTheNextFreeNumbers) {
  ASSERT_NO_FATAL_FAILURE(with_files([](Catalogue& cat) {
    for (int32_t n : {3, 7}) {
      TitleRecord t;
      t.TITLE_NO = n;
      t.TITLE = "Old " + std::to_string(n);
      EXPECT_TRUE(cat.titles.add(t).ok());
    }
  }));
  // A file's own numbers are not kept once the catalogue holds titles.
  const auto r = import({write("n.csv", "title_no,title\n1,New A\n2,New B\n")});
  ASSERT_TRUE(r.ok) << r.error;
  const auto t = titles();
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[2].title.TITLE_NO, 8);
  EXPECT_EQ(t[2].title.TITLE.str(), "New A");
  EXPECT_EQ(t[3].title.TITLE_NO, 9);
}

// A song without a number takes the one after the song before it, so "six" follows 5 and becomes 6
// although 2 comes later in the file. The songs are read back by number, not in file order, and
// numbering starts afresh at 1 for the next title.
TEST_F(ImportRules, SongsKeepTheirNumbersOrAreNumberedOnFromOne) {
  const auto r = import({write("songs.csv",
                               "title,cut_no,song\n"
                               "T,5,five\nT,,six\nT,2,two\n"
                               "U,,first\nU,,second\n")});
  ASSERT_TRUE(r.ok) << r.error;
  const auto t = titles();
  ASSERT_EQ(t.size(), 2u);
  ASSERT_EQ(t[0].songs.size(), 3u);
  EXPECT_EQ(t[0].songs[0].CUT_NO, 2);
  EXPECT_EQ(t[0].songs[1].CUT_NO, 5);
  EXPECT_EQ(t[0].songs[2].CUT_NO, 6);
  EXPECT_EQ(t[0].songs[2].SONG_TITLE.str(), "six");
  ASSERT_EQ(t[1].songs.size(), 2u);
  EXPECT_EQ(t[1].songs[0].CUT_NO, 1);
  EXPECT_EQ(t[1].songs[1].CUT_NO, 2);
}

TEST_F(ImportRules, ADataFileFolderGetsItsFilesAsKorvenCreatesThem) {
  // Shows that the fixture has not created the title file, so the checks below prove that the
  // import did.
  EXPECT_EQ(folder(dir).count("KVTITLE.DAT"), 0u);
  ASSERT_TRUE(import({write("s.csv", kSheet)}).ok);
  for (const char* f : {"KVTITLE.DAT", "KVCUT.DAT", "KVART.DAT", "KVCAT.DAT", "KVMEDIA.DAT"}) {
    EXPECT_EQ(folder(dir).count(f), 1u) << f;
  }
}

TEST_F(ImportRules, AnErrorInTheLastFileLeavesEverythingAsItWas) {
  ASSERT_TRUE(import({write("first.csv", kSheet)}).ok);
  const auto before = folder(dir);
  // The faulty file comes last, so the good one has been read without error by then; its title
  // must not be stored all the same.
  const auto r = import({write("good.csv", "title\nNew\n"),
                         write("bad.csv", "title,length\nX,1:00\nY,soon\n")});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, (root / "bad.csv").string() + ", line 3, column 2: length \"soon\" is no time");
  EXPECT_EQ(folder(dir), before);
}

TEST_F(ImportRules, AFailedImportIntoAFreshFolderCreatesNoFiles) {
  const auto before = folder(dir);
  EXPECT_FALSE(import({write("bad.csv", "title,length\nX,never\n")}).ok);
  EXPECT_EQ(folder(dir), before);
}

TEST_F(ImportRules, ADryRunGivesTheSummaryOfTheImportAndWritesNothing) {
  ASSERT_TRUE(import({write("first.csv", kSheet)}).ok);
  const std::string more = write("more.csv",
                                 "title,artist,media,song\n"
                                 "One,A,CD,dup\n"
                                 "Three,New Artist,Vinyl,a song title that is longer than forty characters\n");
  const auto before = folder(dir);
  ImportOptions dry;
  dry.dry_run = true;
  // The dry run must come before the real import: afterwards "Three" would be in the catalogue and
  // count as a second duplicate.
  const auto checked = import({more}, dry);
  ASSERT_TRUE(checked.ok) << checked.error;
  EXPECT_EQ(folder(dir), before);
  const auto real = import({more});
  ASSERT_TRUE(real.ok);
  EXPECT_EQ(notice_texts(checked), notice_texts(real));
  EXPECT_EQ(checked.summary.titles, real.summary.titles);
  EXPECT_EQ(checked.summary.duplicates, 1);
  EXPECT_EQ(checked.summary.artists_added, real.summary.artists_added);
  EXPECT_EQ(checked.summary.fields_cut, 1);
  EXPECT_EQ(checked.notices.at(0).file, more);
}

// Another process with the catalogue open, as korven has it.
class Holder {
 public:
  // Returns once the child has the catalogue open, or stops the test. The child reports on the
  // ready pipe and then waits on the done pipe, so it keeps the files open for as long as this
  // object lives.
  explicit Holder(const std::filesystem::path& catalogue) {
    int ready[2], done[2];
    if (::pipe(ready) != 0 || ::pipe(done) != 0)
      ::kv::test::stop_test(__FILE__, __LINE__, "no pipe for the holder");
    pid_ = ::fork();
    // The child closes its copy of the done pipe's write end. If it kept it, its own read would
    // never see the end of the pipe, and it would wait for ever.
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(done[1]);
      InDirectory there(catalogue);
      data::Catalogue cat;
      // open_data_files returns an error text, and an empty one means success.
      const bool ok = open_data_files(cat).empty();
      char c = ok ? '1' : '0';
      (void)!::write(ready[1], &c, 1);
      (void)!::read(done[0], &c, 1);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(done[0]);
    done_ = done[1];
    char c = 0;
    // A child that dies before it reports makes this read return 0 instead of blocking, because
    // the parent has closed its own write end by now.
    const bool read = ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    if (!read || c != '1')
      ::kv::test::stop_test(__FILE__, __LINE__, "the holder could not open the catalogue");
  }
  // Closing the pipe ends the child's read, and the child exits. The close must come before the
  // wait, or each process would wait for the other. After waitpid the child is gone and no longer
  // holds the catalogue.
  ~Holder() {
    ::close(done_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }

 private:
  pid_t pid_ = -1;
  int done_ = -1;
};

TEST_F(ImportRules, RefusesWhileAnotherProgramHasTheCatalogueOpen) {
  ASSERT_TRUE(import({write("first.csv", kSheet)}).ok);
  const auto before = folder(dir);
  {
    // Lives to the end of this block, so the folder is compared after the child has exited.
    Holder korven(dir);
    const auto r = import({write("more.csv", "title\nMore\n")});
    EXPECT_FALSE(r.ok);
    // rfind with position 0 tests that the error begins with this text; what follows it is left
    // open.
    EXPECT_EQ(r.error.rfind("Cannot Open KVTITLE - Error: ACCESS DENIED", 0), 0u) << r.error;
    // A dry run and an export read a copy, so they work meanwhile.
    ImportOptions dry;
    dry.dry_run = true;
    const auto checked = import({write("more.csv", "title\nMore\n")}, dry);
    EXPECT_TRUE(checked.ok) << checked.error;
    EXPECT_EQ(checked.summary.titles, 1);
    EXPECT_NE(export_text(ExportFormat::Json).find("\"title\": \"One\""), std::string::npos);
  }
  EXPECT_EQ(folder(dir), before);
}

TEST_F(ImportRules, NoCatalogueWithoutItsSettingsFile) {
  const auto empty = root / "empty";
  std::filesystem::create_directories(empty);
  // Names the folder itself, because import() would use the fixture's catalogue, which has its
  // settings file.
  const auto r = import_into(empty, {write("s.csv", kSheet)});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "no catalogue in " + empty.string() +
                         ": KVDEF.DAT is missing (korven-init prepares a catalogue folder)");
  EXPECT_TRUE(std::filesystem::is_empty(empty));
}

}  // namespace
}  // namespace kv::exchange::test
