// korven-import --scan on small libraries made for each case: how songs are numbered,
// what a rescan adds, updates and keeps, the bad files a folder may hold, and a scan that
// cannot be written.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "exchange/fixture.hpp"
#include "exchange/scan.hpp"
#include "music_files.hpp"

namespace kv::exchange::test {
namespace {

namespace fs = std::filesystem;

// Adds a music folder to what ExchangeTest sets up. song() writes tagged files into it, scan()
// runs scan_folder in this process against the catalogue in dir, and shown() turns what was stored
// into lines a test can compare whole.
class Scan : public ExchangeTest {
 protected:
  void SetUp() override {
    // root is used on the next line, so a failed base set-up has to end this one here.
    ASSERT_NO_FATAL_FAILURE(ExchangeTest::SetUp());
    music = root / "music";
    fs::create_directories(music);
  }
  // A tagged FLAC file (or of the format its name's extension says).
  void song(const std::string& path, std::map<std::string, std::string> tags, int seconds = 2) {
    // FLAC stands for every name that is not matched below. The match is case-sensitive, so
    // "x.MP3" would be written as FLAC.
    AudioFormat f = AudioFormat::Flac;
    if (path.ends_with(".mp3")) f = AudioFormat::Mp3;
    if (path.ends_with(".wav")) f = AudioFormat::Wav;
    // path is relative to music and may name subfolders. A fatal failure in here returns from
    // song() alone, which is why callers wrap each call in ASSERT_NO_FATAL_FAILURE as well.
    ASSERT_NO_FATAL_FAILURE(make_file(music, {path, f, seconds, GenTags{std::move(tags)}}));
  }
  ScanResult scan(ScanOptions options = {}) { return scan_folder(dir, music, options); }

  // "TITLE|ARTIST: 1 song, 2 song, ..." for each title, in title-number order.
  std::vector<std::string> shown() {
    // The parts are joined by single spaces without commas, as in "B|Y: 1 b1 2 b2". An empty
    // artist leaves nothing between the bar and the colon. Gaps in the song numbers stay visible,
    // so a comparison checks numbers, order and texts at once.
    std::vector<std::string> out;
    for (const StoredTitle& t : titles()) {
      std::string line = t.title.TITLE.str() + "|" + t.title.ARTIST.str() + ":";
      for (const auto& c : t.songs) {
        line += ' ';
        line += std::to_string(c.CUT_NO);
        line += ' ';
        line += c.SONG_TITLE.str();
      }
      out.push_back(line);
    }
    return out;
  }

  // Root of the scanned tree. The notices carry full paths, so the expected texts are built from
  // it.
  fs::path music;
};

// Compares whole notices, not parts of them: the path, the wording and the punctuation must all
// match.
bool has(const std::vector<std::string>& notices, const std::string& text) {
  return std::find(notices.begin(), notices.end(), text) != notices.end();
}

// ------------------------------------------------------------------ song numbers

TEST_F(Scan, SongsAreNumberedByDiscAndTrackWithinOneToNinetyNine) {
  // name serves as the file's name and as its TITLE tag, so an expected number can be looked up by
  // it.
  struct File {
    std::string name;
    int disc, track;  // 0: not tagged
  };
  // Each case becomes one folder and one ALBUM tag, so a single scan can store them all as
  // separate titles.
  struct Case {
    std::string album;
    std::vector<File> files;
    std::map<std::string, int> numbers;  // song -> number; those left out are missing
  };
  // Worked through: in "repeated track" the second track 2 takes 3 and pushes track 3 on to 4. In
  // "some without" the untagged y follows the highest tagged number, 2, as 3. In "discs numbered
  // on" disc 1 ends at 2, so disc 2's tracks 1 and 3 become 3 and 5, its gap kept. In "past 99
  // closed up" 120 does not fit, so the three songs are numbered 1, 2, 3 and lose their gaps.
  std::vector<Case> cases = {
      {"gap kept", {{"a", 0, 1}, {"b", 0, 2}, {"c", 0, 4}}, {{"a", 1}, {"b", 2}, {"c", 4}}},
      {"repeated track", {{"a", 0, 1}, {"b", 0, 2}, {"c", 0, 2}, {"d", 0, 3}},
       {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}}},
      {"no track numbers", {{"c", 0, 0}, {"a", 0, 0}, {"b", 0, 0}}, {{"a", 1}, {"b", 2}, {"c", 3}}},
      {"some without", {{"x", 0, 2}, {"y", 0, 0}, {"z", 0, 1}}, {{"z", 1}, {"x", 2}, {"y", 3}}},
      {"discs numbered on", {{"d2t1", 2, 1}, {"d1t2", 1, 2}, {"d1t1", 1, 1}, {"d2t3", 2, 3}},
       {{"d1t1", 1}, {"d1t2", 2}, {"d2t1", 3}, {"d2t3", 5}}},
      {"past 99 closed up", {{"a", 0, 1}, {"b", 0, 50}, {"c", 0, 120}}, {{"a", 1}, {"b", 2}, {"c", 3}}},
  };
  // One album of 101 songs, two more than a title holds.
  Case many{"over 99", {}, {}};
  for (int k = 1; k <= 101; ++k) {
    std::string n = std::to_string(k);
    // Pads to three digits, so 7 becomes "t007" and the order of the names agrees with the order
    // of the tracks.
    n.insert(0, 3 - n.size(), '0');
    n.insert(0, 1, 't');
    many.files.push_back({n, 0, k});
    // t100 and t101 stay out of the expected map: they must be missing from the stored title.
    if (k <= 99) many.numbers[n] = k;
  }
  cases.push_back(many);
  for (const Case& c : cases) {
    for (const File& f : c.files) {
      std::map<std::string, std::string> tags{{"TITLE", f.name}, {"ARTIST", "N"}, {"ALBUM", c.album}};
      // A zero leaves the tag out of the file altogether; it is not written as "0".
      if (f.track) tags["TRACKNUMBER"] = std::to_string(f.track);
      if (f.disc) tags["DISCNUMBER"] = std::to_string(f.disc);
      ASSERT_NO_FATAL_FAILURE(song(c.album + "/" + f.name + ".flac", tags));
    }
  }
  const ScanResult r = scan();
  ASSERT_TRUE(r.ok) << r.error;
  const auto stored = titles();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.album);
    // Titles are looked up by album name because their stored order is not what this test is
    // about.
    const auto t = std::find_if(stored.begin(), stored.end(),
                                [&](const StoredTitle& s) { return s.title.TITLE.str() == c.album; });
    ASSERT_NE(t, stored.end());
    // Comparing the whole maps catches a song that is missing or should not be there as well as
    // one with a wrong number.
    std::map<std::string, int> numbers;
    for (const auto& s : t->songs) numbers[s.SONG_TITLE.str()] = s.CUT_NO;
    EXPECT_EQ(numbers, c.numbers);
  }
  // The songs left out are each reported, with their files.
  EXPECT_EQ(r.summary.songs_left_out, 2);
  for (const char* left : {"t100", "t101"}) {
    EXPECT_TRUE(has(r.notices, (music / "over 99" / (std::string(left) + ".flac")).string() +
                                   ": not stored: a title holds at most 99 songs, and this one has 101"))
        << left;
  }
}

// ------------------------------------------------------------------ rescan

TEST_F(Scan, ARescanAddsAndUpdatesWhatChangedAndRemovesOnlyWhenPruning) {
  // A title entered by hand with the same album and artist as a folder's: never the scan's.
  ASSERT_NO_FATAL_FAILURE(with_files([](data::Catalogue& cat) {
    data::TitleRecord t;
    // The hand-made title takes number 1, so it comes first in shown() and the scanned titles
    // follow it.
    t.TITLE_NO = 1;
    t.TITLE = "Album A";
    t.ARTIST = "X";
    t.COMMENT = "entered by hand";
    ASSERT_TRUE(cat.titles.add(t).ok());
    data::CutRecord c;
    c.TITLE_NO = 1;
    c.CUT_NO = 1;
    c.SONG_TITLE = "hand song";
    ASSERT_TRUE(cat.songs.add(c).ok());
  }));
  for (int k = 1; k <= 4; ++k) {
    ASSERT_NO_FATAL_FAILURE(song("X/A/0" + std::to_string(k) + ".flac",
                                 {{"TITLE", "a" + std::to_string(k)}, {"ARTIST", "X"},
                                  {"ALBUM", "Album A"}, {"TRACKNUMBER", std::to_string(k)}}));
  }
  ASSERT_NO_FATAL_FAILURE(song("Y/B/01.mp3", {{"TITLE", "b1"}, {"ARTIST", "Y"}, {"ALBUM", "B"}, {"TRACKNUMBER", "1"}}));
  ASSERT_NO_FATAL_FAILURE(song("Y/B/02.mp3", {{"TITLE", "b2"}, {"ARTIST", "Y"}, {"ALBUM", "B"}, {"TRACKNUMBER", "2"}}));
  // This file has no TRACKNUMBER; as the sole song of its title it is stored as song 1.
  ASSERT_NO_FATAL_FAILURE(song("Z/C/01.wav", {{"TITLE", "c1"}, {"ARTIST", "Z"}, {"ALBUM", "C"}}));
  ScanResult r = scan();
  ASSERT_TRUE(r.ok) << r.error;
  // Three are A, B and C. The title entered by hand is not counted, although its album and artist
  // match A's.
  EXPECT_EQ(r.summary.titles_added, 3);
  // "Album A|X" appears twice: the scan makes a title of its own and does not merge its songs into
  // the one entered by hand.
  const std::vector<std::string> first = {"Album A|X: 1 hand song", "Album A|X: 1 a1 2 a2 3 a3 4 a4",
                                          "B|Y: 1 b1 2 b2", "C|Z: 1 c1"};
  ASSERT_EQ(shown(), first);
  // The collector's own words on a scanned title stay through its update.
  ASSERT_NO_FATAL_FAILURE(with_files([](data::Catalogue& cat) {
    data::TitleRecord t;
    // Number 2 is the scanned Album A, the second line of first. The record is fetched before it
    // is changed, so that put writes the other fields back as they were.
    t.TITLE_NO = 2;
    ASSERT_TRUE(cat.titles.get(data::TitleRecord::TITLE_NO_KEY, t).ok());
    t.COMMENT = "my copy";
    ASSERT_TRUE(cat.titles.put(t).ok());
  }));

  // A song added to A, one of A's moved to a new album D, one of B's renamed, C's deleted.
  ASSERT_NO_FATAL_FAILURE(song("X/A/05.flac", {{"TITLE", "a5"}, {"ARTIST", "X"}, {"ALBUM", "Album A"}, {"TRACKNUMBER", "5"}}));
  // The file stays in folder X/A while its ALBUM tag changes to D. The song has to follow the tag,
  // not the folder.
  ASSERT_NO_FATAL_FAILURE(retag(music / "X/A/04.flac", {{{"TITLE", "a4"}, {"ARTIST", "X"}, {"ALBUM", "D"}, {"TRACKNUMBER", "4"}}}));
  ASSERT_NO_FATAL_FAILURE(song("X/D/01.flac", {{"TITLE", "d1"}, {"ARTIST", "X"}, {"ALBUM", "D"}, {"TRACKNUMBER", "1"}}));
  ASSERT_NO_FATAL_FAILURE(retag(music / "Y/B/02.mp3", {{{"TITLE", "b2 renamed"}, {"ARTIST", "Y"}, {"ALBUM", "B"}, {"TRACKNUMBER", "2"}}}));
  fs::remove(music / "Z/C/01.wav");
  r = scan();
  ASSERT_TRUE(r.ok) << r.error;
  // Added are A/05 and D/01; updated are the retagged A/04 and B/02; unchanged are A/01 to A/03
  // and B/01; gone is C/01. Of the titles, D is new, while A and B are updated.
  EXPECT_EQ(r.summary.files_added, 2);
  EXPECT_EQ(r.summary.files_updated, 2);
  EXPECT_EQ(r.summary.files_unchanged, 4);
  EXPECT_EQ(r.summary.files_gone, 1);
  EXPECT_EQ(r.summary.titles_added, 1);
  EXPECT_EQ(r.summary.titles_updated, 2);
  EXPECT_EQ(r.summary.titles_removed, 0);
  // Without prune a missing file is reported and its song stays in the catalogue, so "C|Z" is
  // still in the list below.
  EXPECT_TRUE(has(r.notices, (music / "Z/C/01.wav").string() +
                                 ": no longer there: its song is kept (--prune removes it)"));
  // Song 4 left Album A and its number stays free: a5 keeps 5 from its tag. In D the moved song
  // keeps 4 beside the new 1.
  const std::vector<std::string> second = {"Album A|X: 1 hand song", "Album A|X: 1 a1 2 a2 3 a3 5 a5",
                                           "B|Y: 1 b1 2 b2 renamed", "C|Z: 1 c1", "D|X: 1 d1 4 a4"};
  EXPECT_EQ(shown(), second);
  const auto stored = titles();
  // An update rewrites what comes from the tags and leaves the comments alone, on the title
  // entered by hand and on the scanned one.
  EXPECT_EQ(stored[0].title.COMMENT.str(), "entered by hand");
  EXPECT_EQ(stored[1].title.COMMENT.str(), "my copy");

  // With prune, the title of the deleted file goes, with its tape plan; nothing else is
  // read again.
  const int32_t pruned = stored[3].title.TITLE_NO;
  ASSERT_NO_FATAL_FAILURE(with_files([pruned](data::Catalogue& cat) {
    data::TapePlanRecord plan;
    // The plan is the one record in plans, so a count of 0 after the scan proves that it went with
    // its title.
    plan.TITLE_NO = pruned;
    plan.TAPE = 60;
    ASSERT_TRUE(cat.plans.add(plan).ok());
  }));
  r = scan({.prune = true});
  ASSERT_TRUE(r.ok) << r.error;
  // Eight are left on disk: A/01, 02, 03 and 05, A/04 now in album D, D/01, and B/01 and 02.
  EXPECT_EQ(r.summary.files_unchanged, 8);
  EXPECT_EQ(r.summary.titles_removed, 1);
  ASSERT_NO_FATAL_FAILURE(with_files([](data::Catalogue& cat) { EXPECT_EQ(cat.plans.records(), 0); }));
  // One sum is enough for three checks, as counts do not go below zero.
  EXPECT_EQ(r.summary.files_added + r.summary.files_updated + r.summary.titles_updated, 0);
  std::vector<std::string> third = second;
  // Takes out "C|Z: 1 c1" and nothing else; the titles around it must be just as they were.
  third.erase(third.begin() + 3);
  EXPECT_EQ(shown(), third);

  // A scan of a folder that did not change writes nothing at all.
  const auto before = folder(dir);
  r = scan({.prune = true});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.summary.files_unchanged, 8);
  // songs counts the songs written, not those found, so an unchanged folder gives 0.
  EXPECT_EQ(r.summary.songs, 0);
  EXPECT_EQ(folder(dir), before);

  // A second folder scanned into the same catalogue: the first one's files are not gone.
  const fs::path other = root / "other";
  ASSERT_NO_FATAL_FAILURE(make_file(other, {"E/1.flac", AudioFormat::Flac, 2,
                                            GenTags{{{"TITLE", "e1"}, {"ARTIST", "W"}, {"ALBUM", "E"}}}}));
  // Prune is on to make this the hard case: if files outside the scanned folder counted as gone,
  // every title from music would be removed here.
  r = scan_folder(dir, other, {.prune = true});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.summary.files_gone, 0);
  EXPECT_EQ(r.summary.titles_added, 1);
  third.push_back("E|W: 1 e1");
  EXPECT_EQ(shown(), third);
}

// ------------------------------------------------------------------ bad files

TEST_F(Scan, BadFilesAreReportedWithTheirPathsAndTheScanGoesOn) {
  // Texts in Latin-1, UTF-16 and ID3v1 arrive as the same UTF-8.
  struct Encoded {
    // title is the UTF-8 text given to the generator and also the text expected back from the
    // catalogue; how selects the way it is stored in the file's tags.
    const char* file;
    Id3Text how;
    const char* title;
  };
  const Encoded encoded[] = {{"latin1.mp3", Id3Text::Latin1, "D\xc3\xa9j\xc3\xa0 vu"},
                             {"utf16.mp3", Id3Text::Utf16, "\xce\xa9mega \xe2\x98\x83"},
                             {"v1.mp3", Id3Text::Id3v1Only, "Caf\xc3\xa9"},
                             {"utf8.mp3", Id3Text::Utf8, "\xe6\x97\xa5\xe6\x9c\xac"}};
  int track = 0;
  for (const Encoded& e : encoded) {
    // The tracks are numbered 1 to 4 in the order of the array, which fixes the order of the songs
    // expected for "Enc".
    GenTags tags{{{"TITLE", e.title}, {"ARTIST", "Mot\xc3\xb6rhead"}, {"ALBUM", "Enc"},
                  {"TRACKNUMBER", std::to_string(++track)}},
                 e.how};
    ASSERT_NO_FATAL_FAILURE(make_file(music, {std::string("Enc/") + e.file, AudioFormat::Mp3, 2, tags}));
  }
  // A name that is not UTF-8, and one with a terminal's escape in it (and no tags).
  const std::string latin1_name = "Odd/caf\xe9.flac";
  ASSERT_NO_FATAL_FAILURE(song(latin1_name, {{"TITLE", "named in Latin-1"}, {"ARTIST", "O"}, {"ALBUM", "Odd"}}));
  // std::nullopt writes the file without tags, so its title and song must be named from the path.
  ASSERT_NO_FATAL_FAILURE(make_file(music, {"Odd/esc\x1b[2J.flac", AudioFormat::Flac, 2, std::nullopt}));
  // Cut short, no music at all under a music file's name, links in a circle and to nothing.
  ASSERT_NO_FATAL_FAILURE(song("Odd/whole.flac", {{"TITLE", "whole"}, {"ALBUM", "Odd"}, {"ARTIST", "O"}}));
  fs::copy_file(music / "Odd/whole.flac", music / "Odd/cut.flac");
  // Forty bytes end inside the first metadata block of a FLAC file: marker 4, block header 4 and
  // STREAMINFO 34 make 42. The cut is made on a copy, so whole.flac stays readable.
  fs::resize_file(music / "Odd/cut.flac", 40);
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // scan.
  std::ofstream(music / "Odd/text.mp3") << "a shopping list, not a song\n";
  // The target is relative to Odd, so the link leads back to music, and following it without a
  // check would never end.
  fs::create_directory_symlink("..", music / "Odd/loop");
  fs::create_symlink("nowhere.flac", music / "Odd/dangling.flac");
  // Files that go while the scan runs: one before it is looked at, one before it is read.
  for (const char* n : {"a", "b", "c"})
    ASSERT_NO_FATAL_FAILURE(song(std::string("Vanish/") + n + ".flac", {{"TITLE", n}, {"ALBUM", "V"}, {"ARTIST", "V"}}));
  ScanOptions options;
  // The callback is used as a hook into the running scan. When a.flac is announced, b.flac is
  // removed before its turn; c.flac is removed when it is itself announced, before its contents
  // are read. Both must end as "disappeared", not as damaged files.
  options.progress = [&](const ScanProgress& p) {
    if (p.path.ends_with("Vanish/a.flac")) fs::remove(music / "Vanish/b.flac");
    if (p.path.ends_with("Vanish/c.flac")) fs::remove(music / "Vanish/c.flac");
  };
  const ScanResult r = scan(options);
  ASSERT_TRUE(r.ok) << r.error;

  const std::string odd = (music / "Odd").string() + "/";
  const std::string vanish = (music / "Vanish").string() + "/";
  // Bytes that cannot be printed are expected as text: "\\x1B" here is a backslash, an x and two
  // digits, not the escape byte.
  for (const std::string& n : {odd + "cut.flac: cannot be read as music (damaged, cut short or not the format its name says)",
                               odd + "text.mp3: holds no audio that can be read (not a music file, or damaged)",
                               odd + "loop: a folder reached again through a symbolic link (a loop): not scanned twice",
                               odd + "dangling.flac: a symbolic link to nothing: skipped",
                               odd + "esc\\x1B[2J.flac: no tags: named by its folder and file names",
                               vanish + "b.flac: disappeared during the scan",
                               vanish + "c.flac: disappeared during the scan"}) {
    EXPECT_TRUE(has(r.notices, n)) << n;
  }
  for (const std::string& n : r.notices) {
    EXPECT_EQ(n.find('\x1b'), std::string::npos) << "a notice could act on the terminal";
    // E9 can also begin a valid three-byte UTF-8 character, but no tag or other name in this test
    // contains one, so here it can come from nowhere but the raw file name.
    EXPECT_EQ(n.find('\xe9'), std::string::npos) << "a notice that is not UTF-8";
  }
  // The file with the Latin-1 name does have tags. A notice that it has none would mean that its
  // odd name kept the tags from being read.
  EXPECT_TRUE(has(r.notices, odd + "caf\\xE9.flac: no tags: named by its folder and file names") == false);
  // Six are the cut file, the text file, the loop, the dangling link and the two that vanished.
  // The file without tags is read and counted on its own.
  EXPECT_EQ(r.summary.files_unreadable, 6);
  EXPECT_EQ(r.summary.files_untagged, 1);
  // The file without tags gets a title apart from "Odd|O": named by its folder, with an empty
  // artist, and with a space where the escape byte was. In V only a is left.
  EXPECT_EQ(shown(), (std::vector<std::string>{
                         "Enc|Mot\xc3\xb6rhead: 1 D\xc3\xa9j\xc3\xa0 vu 2 \xce\xa9mega \xe2\x98\x83 3 Caf\xc3\xa9 "
                         "4 \xe6\x97\xa5\xe6\x9c\xac",
                         "Odd|O: 1 named in Latin-1 2 whole", "Odd|: 1 esc [2J", "V|V: 1 a"}));

  // The names are remembered exactly: a second scan finds every file it read unchanged.
  const ScanResult again = scan();
  ASSERT_TRUE(again.ok) << again.error;
  // Eight are the four of Enc, then caf, whole and esc of Odd, and Vanish/a. If a name were stored
  // in its printed form it would not match the one on disk, and that file would count as added
  // again.
  EXPECT_EQ(again.summary.files_unchanged, 8);
  EXPECT_EQ(again.summary.files_added + again.summary.files_updated, 0);
}

// ------------------------------------------------------------------ nothing written

TEST_F(Scan, ADryRunARefusedScanAndAFailedOneWriteNothing) {
  ASSERT_NO_FATAL_FAILURE(song("A/1.flac", {{"TITLE", "one"}, {"ALBUM", "A"}, {"ARTIST", "P"}}));
  ASSERT_NO_FATAL_FAILURE(song("A/2.mp3", {{"TITLE", "two"}, {"ALBUM", "A"}, {"ARTIST", "P"}}));
  // The state before any scan; the dry run must leave the catalogue folder exactly like this.
  const auto empty = folder(dir);

  const ScanResult dry = scan({.dry_run = true});
  ASSERT_TRUE(dry.ok) << dry.error;
  EXPECT_EQ(dry.summary.titles_added, 1);
  EXPECT_EQ(dry.summary.songs, 2);
  EXPECT_EQ(folder(dir), empty);
  // rfind with position 0 can match at the start alone, so this checks the first words of the
  // text.
  EXPECT_EQ(summary_text(dry.summary, true).rfind("Dry run: nothing was written.", 0), 0u);

  // korven has the catalogue open (and has made its empty files).
  ASSERT_NO_FATAL_FAILURE(with_files([&](data::Catalogue&) {
    // This scan runs inside the callback, while the catalogue is still open.
    const ScanResult held = scan();
    EXPECT_FALSE(held.ok);
    EXPECT_NE(held.error.find("korven has the catalogue open"), std::string::npos) << held.error;
  }));
  // Opening the catalogue made files, so the checks from here on compare with this state and no
  // longer with empty.
  const auto opened = folder(dir);

  // Another import holds the catalogue: the scan waits for it, then says so.
  {
    // There is no O_CREAT: the lock file has to exist already, or the open fails and the test
    // stops.
    const int fd = ::open((dir / "KORVEN.LCK").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // A flock lock belongs to the open file description, so it also stands against a scan in this
    // same process that opens the file for itself.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // The wait of 100 milliseconds keeps the test short and is what the message gives as 0.1
    // seconds.
    const ScanResult waited = scan({.wait = std::chrono::milliseconds(100)});
    ::close(fd);
    EXPECT_FALSE(waited.ok);
    EXPECT_EQ(waited.error, "another import holds the catalogue (waited 0.1 seconds; --wait gives it longer)");
    EXPECT_EQ(folder(dir), opened);
  }

  const ScanResult missing = scan_folder(dir, root / "no such folder", {});
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.error, (root / "no such folder").string() + ": cannot be read (No such file or directory)");
  EXPECT_EQ(folder(dir), opened);

  // A setting with a value that is not allowed must stop the scan. The file is removed again
  // below, before the folder is compared.
  std::ofstream(dir / "KORVEN.INI") << "scan discs = sometimes\n";
  const ScanResult ini = scan();
  EXPECT_FALSE(ini.ok);
  EXPECT_NE(ini.error.find("scan discs = sometimes: the discs of a scanned set must be together or apart"),
            std::string::npos) << ini.error;
  fs::remove(dir / "KORVEN.INI");
  EXPECT_EQ(folder(dir), opened);

  const ScanResult real = scan();
  ASSERT_TRUE(real.ok) << real.error;
  // The dry run must have counted what the real scan then does. Passing false for both leaves the
  // dry run's opening line out of the comparison.
  EXPECT_EQ(summary_text(real.summary, false), summary_text(dry.summary, false));
}

// ------------------------------------------------------------------ the command

TEST_F(Scan, TheCommandSaysWhatItDidAndExitsAsTheImportDoes) {
  ASSERT_NO_FATAL_FAILURE(song("A/1.flac", {{"TITLE", "one"}, {"ALBUM", "A"}, {"ARTIST", "P"}}));
  const std::string bin = KORVEN_IMPORT_BIN;
  // Both files lie outside music, so the command's own output is not part of what it scans.
  const fs::path out = root / "out", err = root / "err";
  // Runs the command through the shell, with the paths in single quotes. Each run overwrites out
  // and err, so read() sees the last run alone. A command ended by a signal gives -1, which none
  // of the expected exit codes matches.
  auto run = [&](const std::string& args) {
    const int s = std::system((bin + " --dir='" + dir.string() + "' " + args + " >'" + out.string() +
                               "' 2>'" + err.string() + "' </dev/null").c_str());
    return WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  };
  // Exit code 2 stands for wrong usage, 1 for a scan that failed and 0 for success.
  EXPECT_EQ(run("--prune"), 2);
  EXPECT_EQ(read(err), "korven-import: --prune goes with --scan\nTry 'korven-import --help' for more information.\n");
  EXPECT_EQ(run("--scan='" + music.string() + "' extra.csv"), 2);
  EXPECT_EQ(run("--scan='" + (root / "nothing").string() + "'"), 1);
  EXPECT_NE(read(err).find("nothing was written; the catalogue is as it was"), std::string::npos);
  EXPECT_EQ(run("--scan='" + music.string() + "'"), 0);
  // The whole output is compared, so a line added, renamed or aligned differently in the summary
  // fails here.
  EXPECT_EQ(read(out),
            "  titles added                     1\n"
            "  titles updated                   0\n"
            "  songs written                    1\n"
            "  files added                      1\n"
            "  files updated                    0\n"
            "  files unchanged                  0\n"
            "  files unreadable                 0\n"
            "  artists added                    1\n"
            "  media added                      1\n");
  EXPECT_EQ(read(err), "");
  // The notices go to standard error as they are found, each with its path.
  ASSERT_NO_FATAL_FAILURE(make_file(music, {"B/x.wav", AudioFormat::Wav, 2, std::nullopt}));
  // A file without tags is worth a notice but is no failure: the exit code stays 0. A/1.flac from
  // the run before is the one unchanged file.
  EXPECT_EQ(run("--scan='" + music.string() + "'"), 0);
  EXPECT_NE(read(out).find("  files unchanged                  1\n"), std::string::npos) << read(out);
  EXPECT_EQ(read(err), "korven-import: " + (music / "B/x.wav").string() +
                           ": no tags: named by its folder and file names\n");
}

// ------------------------------------------------------------------ long texts

TEST_F(Scan, TextsLongerThanTheirFieldsAreKeptWholeInTheDetails) {
  // The texts have 55, 39 and 53 characters against fields of 40, 30 and 40. All are plain ASCII,
  // so substr cuts at the same place whether bytes or characters are counted.
  const std::string album = "An Album Whose Title Runs On Well Past Forty Characters";
  const std::string artist = "A Band Whose Name Is Longer Than Thirty";
  const std::string title = "A Song Title That Is Longer Than Forty Characters Too";
  ASSERT_NO_FATAL_FAILURE(song("L/1.flac", {{"TITLE", title}, {"ARTIST", artist}, {"ALBUM", album},
                                            {"TRACKNUMBER", "1"}}));
  const ScanResult r = scan();
  ASSERT_TRUE(r.ok) << r.error;
  const auto stored = titles();
  // Checked before stored[0] is used; the same goes for the sizes further down.
  ASSERT_EQ(stored.size(), 1u);
  const StoredTitle& t = stored[0];
  EXPECT_EQ(t.title.TITLE.str(), album.substr(0, 40));
  EXPECT_EQ(t.title.ARTIST.str(), artist.substr(0, 30));
  // The details record must be there before its fields are read.
  ASSERT_TRUE(t.details);
  EXPECT_EQ(t.details->FULL_TITLE.str(), album);
  EXPECT_EQ(t.details->FULL_ARTIST.str(), artist);
  ASSERT_EQ(t.songs.size(), 1u);
  EXPECT_EQ(t.songs[0].SONG_TITLE.str(), title.substr(0, 40));
  ASSERT_EQ(t.song_details.size(), 1u);
  EXPECT_EQ(t.song_details[0].FULL_TITLE.str(), title);
  // The list of artists holds the cut name too, the same 30 characters as the title's ARTIST.
  EXPECT_EQ(artists(), std::vector<std::string>{artist.substr(0, 30)});
  // The notice about a title names the folder, while the one about a song names the file.
  EXPECT_TRUE(has(r.notices, (music / "L").string() +
                                 ": title cut to 40 characters, kept whole in the details"));
  EXPECT_TRUE(has(r.notices, (music / "L/1.flac").string() +
                                 ": song title cut to 40 characters, kept whole in the details"));
}

}  // namespace
}  // namespace kv::exchange::test
