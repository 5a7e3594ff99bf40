// Cassette labels, byte for byte, printed to a printer that is a file.
#include "reports/labels.hpp"
#include "titles/titles.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/records.hpp"
#include "print/renderer.hpp"
#include "support/catalogue.hpp"

namespace kv::reports {
namespace {

using namespace data;
namespace k = ui::key;

// The expected bytes are spelled out here from the label layouts.
std::string blanks(std::size_t n) {
  return std::string(n, ' ');
}
std::string padded(const std::string& s, std::size_t n) {
  return s.size() >= n ? s.substr(0, n) : s + blanks(n - s.size());
}
const std::string CR = "\r", LF = "\n";

class LabelTest : public test::CatalogueTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CatalogueTest::SetUp());
    cat.options.printer = "file:labels.prn";
    cat.settings.SMALL_MARGIN = 0;
    cat.settings.SMALL_LINES = 8;
    cat.settings.LARGE_MARGIN = 0;
    cat.settings.LARGE_LINES = 12;
    ASSERT_TRUE(cat.settings_file.put(1, cat.settings).ok());
  }
  static std::string printed() {
    std::ifstream in("labels.prn", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  int32_t title(const std::string& name, int32_t number, int32_t length = 0) {
    TitleRecord t;
    t.TITLE = name;
    t.TITLE_NO = number;
    t.ARTIST = "The Beatles";
    t.CATEGORY = "Rock";
    t.NOISE_RED = "Dbx";
    t.REF_NO = "A1";
    t.TOTAL_LENGTH = length;
    const Status s = cat.titles.add(t);
    EXPECT_TRUE(s.ok()) << s.text();
    return cat.titles.pointer();
  }
  // The stored title number recno, as a title list hands it to the labels.
  TitleRecord stored(int32_t recno) {
    TitleRecord t;
    const Status s = cat.titles.get(recno, t);
    EXPECT_TRUE(s.ok()) << recno << ": " << s.text();
    return t;
  }
  bool small_labels(int32_t recno) {
    const TitleRecord t = stored(recno);
    return run([&] { reports::small_labels(cat, t); });
  }
  bool large_label(int32_t recno) {
    const TitleRecord t = stored(recno);
    return run([&] { reports::large_label(cat, t); });
  }
  // The codes of the default settings, each printed in its 10 characters.
  static std::string lpi8() {
    return padded(
        "\x1B"
        "0",
        10);
  }
  static std::string lpi6() {
    return padded(
        "\x1B"
        "2",
        10);
  }
  static std::string compress_on() { return padded("\x0F", 10); }
  static std::string compress_off() { return padded("\x12", 10); }

  // Lines A to D of a title with margin 0.
  static std::string title_lines(const std::string& name, const std::string& line_b,
                                 const std::string& end_of_d) {
    return padded(padded(name, 40) + " Ref No: A1", 79) + LF + CR + padded(line_b, 79) + LF + CR +
           padded("Category:", 79) + CR + blanks(11) + padded("Rock     NR:  Dbx", 68) + end_of_d;
  }
};

TEST_F(LabelTest, SmallLabelIsItsBodyAndBlankLinesToItsHeight) {
  const int32_t recno = title("Abbey Road", 1);
  title("Help!", 2);
  vt->keys({k::Enter});
  small_labels(recno);
  const std::string label = title_lines("Abbey Road", "The Beatles", CR + LF + CR);
  std::string blank_lines;
  for (int i = 0; i < 5; ++i) blank_lines += CR + LF + CR;
  EXPECT_EQ(printed(), CR + lpi8() + " " + compress_on() + " " + "\xFF" + CR + CR + label +
                           blank_lines + CR + CR + compress_off() + " " + lpi6() + CR + CR);
  EXPECT_EQ(titles_in_order(), (std::vector<std::string>{"Abbey Road", "Help!"}))
      << "the labels write nothing";
}

TEST_F(LabelTest, AWideTitleTakesItsFortyColumnsAndRefNoKeepsItsPlace) {
  const std::string wide = "\u4e2d\u5cf6\u307f\u3086\u304d \u6642\u4ee3";  // 8 characters, 15 columns
  const int32_t recno = title(wide, 1);
  vt->keys({k::Enter});
  small_labels(recno);
  const std::string line_a = wide + blanks(25) + " Ref No: A1" + blanks(79 - 40 - 11);
  EXPECT_NE(printed().find(CR + CR + line_a + LF + CR), std::string::npos) << printed();
}

TEST_F(LabelTest, PrintedAWideSongTitleTakesTwoColumnsPerCharacterUnderItsLength) {
  const std::string twenty = "\u4e00\u4e8c\u4e09\u56db\u4e94\u516d\u4e03\u516b\u4e5d\u5341"
                             "\u4e00\u4e8c\u4e09\u56db\u4e94\u516d\u4e03\u516b\u4e5d\u5341";
  const int32_t recno = title("Wide", 7);
  add_song(7, 1, twenty + "x", 420);  // 41 characters: 20 wide ones fill the 40 columns
  vt->keys({k::Enter});
  large_label(recno);
  // The song line overprints its title (from column 4) and its length (column 45), as the
  // printer does: printed, the length stands right after the title's 40 columns.
  std::string text;
  auto r = print::text_renderer(print::Codes{}, [&](std::string_view b) {
    text.append(b);
    return true;
  });
  r->write(printed());
  ASSERT_TRUE(r->finish());
  EXPECT_NE(text.find("\n1  " + twenty + " 04:20\n"), std::string::npos) << text;
}

TEST_F(LabelTest, EveryTitleOfTheSameTextGetsALabelWithItsLength) {
  const int32_t first = title("Same", 1, (3 * 60 + 45) * 100 + 1);
  title("Same", 2);
  title("Samer", 3);
  vt->keys({k::Enter});
  small_labels(first);
  std::string blank_lines;
  for (int i = 0; i < 5; ++i) blank_lines += CR + LF + CR;
  const std::string one = title_lines("Same", "The Beatles     Length:  00:03:45", CR + LF + CR);
  const std::string two = title_lines("Same", "The Beatles", CR + LF + CR);
  EXPECT_EQ(printed(), CR + lpi8() + " " + compress_on() + " " + "\xFF" + CR + CR + one +
                           blank_lines + two + blank_lines + CR + CR + compress_off() + " " +
                           lpi6() + CR + CR);
}

TEST_F(LabelTest, F3AndF4InTheTitleListPrintTheHighlightedTitle) {
  title("Abbey Road", 1);
  title("Help!", 2);
  add_song(2, 1, "Yesterday", 203);
  // Keys typed while a label prints are discarded: the next ones come after a pause.
  vt->keys({k::Down, k::F3, k::Enter, ui::VirtualTerminal::kPause, k::F4, k::Enter});
  run([this] { titles::title_list(cat, titles::TitleOrder::ByTitle); });
  const std::string out = printed();
  EXPECT_EQ(out.find("Abbey Road"), std::string::npos);
  const auto small = out.find(padded("Help!", 40) + " Ref No: A1");
  ASSERT_NE(small, std::string::npos);
  EXPECT_NE(out.find("Yesterday", small), std::string::npos) << "the large label follows";
  EXPECT_EQ(cells(10, 5, 5), "Help!") << "the list is shown again";
}

TEST_F(LabelTest, EscOnTheReadyWindowPrintsNothing) {
  const int32_t recno = title("Abbey Road", 1);
  vt->keys({k::Esc, k::Esc});
  EXPECT_TRUE(small_labels(recno));
  EXPECT_TRUE(large_label(recno));
  EXPECT_EQ(printed(), "");
}

TEST_F(LabelTest, LargeLabelListsTheSongsAndFillsTheLabel) {
  const int32_t recno = title("Abbey Road", 7);
  add_song(7, 1, "Come Together", 420);
  add_song(7, 2, "Something", 0);  // no length, no counter: only its number and title
  CutRecord song = cleared<CutRecord>();
  song.TITLE_NO = 7;
  song.CUT_NO = 1;
  ASSERT_TRUE(cat.songs.get(CutRecord::TITLE_NO_KEY, song).ok());
  song.COUNTER = 123;
  ASSERT_TRUE(cat.songs.put(song).ok());
  vt->keys({k::Enter});
  large_label(recno);
  const std::string block = title_lines("Abbey Road", "The Beatles", LF + LF + CR) +
                            padded("No Song Title                               Ln    Cn", 79) +
                            CR + LF + CR;
  const std::string song1 = padded("1", 79) + CR + blanks(3) + padded("Come Together", 76) + CR +
                            blanks(44) + padded("04:20", 35) + CR + blanks(50) + padded("123", 29) +
                            CR + LF + CR;
  const std::string song2 = padded("2", 79) + CR + blanks(3) + padded("Something", 76) + CR +
                            blanks(44) + padded("", 35) + CR + blanks(50) + padded("", 29) + CR +
                            LF + CR;
  // Lines 1 to 5 the block, 6 and 7 the songs; blank lines while the line is below 12.
  std::string fill;
  for (int i = 0; i < 4; ++i) fill += CR + LF + CR;
  EXPECT_EQ(printed(), CR + lpi8() + " " + compress_on() + CR + CR + block + song1 + song2 + CR +
                           CR + fill + CR + compress_off() + " " + lpi6() + CR + CR + LF + CR);
}

TEST_F(LabelTest, AFullLargeLabelGoesOnWithTheTitleBlockAgain) {
  cat.settings.LARGE_LINES = 9;  // the smallest height that works: a block and one song per label
  ASSERT_TRUE(cat.settings_file.put(1, cat.settings).ok());
  const int32_t recno = title("Abbey Road", 7);
  for (int s = 1; s <= 3; ++s) add_song(7, s, "Song " + std::to_string(s), 100);
  vt->keys({k::Enter});
  large_label(recno);
  const std::string block = title_lines("Abbey Road", "The Beatles", LF + LF + CR) +
                            padded("No Song Title                               Ln    Cn", 79) +
                            CR + LF + CR;
  auto song = [&](int n) {
    return padded(std::to_string(n), 79) + CR + blanks(3) +
           padded("Song " + std::to_string(n), 76) + CR + blanks(44) + padded("01:00", 35) + CR +
           blanks(50) + padded("", 29) + CR + LF + CR;
  };
  const std::string header = lpi8() + " " + compress_on() + CR + CR;
  const std::string footer = compress_off() + " " + lpi6() + CR + CR + LF + CR;
  const std::string two_blank = CR + LF + CR + CR + LF + CR;
  // Line 6 after the block: each song makes line 7, which reaches 9 - 2: the label is full,
  // so two blank lines, the footer, a new header and the block again, then the next song.
  std::string expected = CR + header + block;
  for (int n = 1; n <= 3; ++n) expected += song(n) + two_blank + footer + header + block;
  // Then the group footer and the End (a CR each), blank lines up to line 9 and the footer.
  expected += CR + CR + CR + LF + CR + CR + LF + CR + CR + LF + CR + CR + footer;
  EXPECT_EQ(printed(), expected);
}

TEST_F(LabelTest, EscWhilePrintingStopsAfterTheLabelAndStillResetsThePrinter) {
  const int32_t first = title("Same", 1);
  title("Same", 2);
  vt->keys({k::Enter, k::Esc});
  small_labels(first);
  std::string blank_lines;
  for (int i = 0; i < 5; ++i) blank_lines += CR + LF + CR;
  EXPECT_EQ(printed(), CR + lpi8() + " " + compress_on() + " " + "\xFF" + CR + CR +
                           title_lines("Same", "The Beatles", CR + LF + CR) + blank_lines + CR +
                           compress_off() + " " + lpi6() + CR + CR);
}

TEST_F(LabelTest, ALongRunOfLabelsLooksForEscAtThePaceOfTheClock) {
  ASSERT_TRUE(cat.titles.stream().ok());
  int32_t first = 0;
  for (int n = 1; n <= 200; ++n) {
    const int32_t r = title("Same", n);
    if (n == 1) first = r;
  }
  ASSERT_TRUE(cat.titles.flush().ok());
  vt->keys({k::Enter});
  small_labels(first);
  // 200 labels printed; waiting keys looked for once while the clock stood still, and once
  // after the last label.
  std::size_t labels = 0;
  for (std::size_t at = printed().find("Same"); at != std::string::npos;
       at = printed().find("Same", at + 1))
    ++labels;
  EXPECT_EQ(labels, 200u);
  EXPECT_LE(vt->peeks(), 3);

  vt->clock_step(std::chrono::seconds(1));
  vt->keys({k::Enter});
  const int before = vt->peeks();
  small_labels(first);
  EXPECT_GE(vt->peeks() - before, 200);
}

TEST_F(LabelTest, ATitleWithoutSongOneHasNoSongLines) {
  const int32_t recno = title("Odd", 3);
  add_song(3, 2, "Second", 100);
  vt->keys({k::Enter});
  large_label(recno);
  const std::string block =
      title_lines("Odd", "The Beatles", LF + LF + CR) + padded("", 79) + CR + LF + CR;
  std::string fill;
  for (int i = 0; i < 6; ++i) fill += CR + LF + CR;  // lines 6 to 11
  EXPECT_EQ(printed(), CR + lpi8() + " " + compress_on() + CR + CR + block + CR + CR + fill + CR +
                           compress_off() + " " + lpi6() + CR + CR + LF + CR);
}

TEST_F(LabelTest, ALabelTooLowForItsTitleBlockPrintsTheSongsOn) {
  cat.settings.LARGE_LINES = 5;  // stored by other means than the settings form, which refuses it
  ASSERT_TRUE(cat.settings_file.put(1, cat.settings).ok());
  const int32_t recno = title("Low", 4);
  for (int s = 1; s <= 3; ++s) add_song(4, s, "Song", 100);
  vt->keys({k::Enter});
  EXPECT_TRUE(large_label(recno));
  const std::string out = printed();
  std::size_t songs = 0;
  for (std::size_t at = out.find("Song"); at != std::string::npos; at = out.find("Song", at + 1)) ++songs;
  EXPECT_EQ(songs, 1u + 3u) << "the heading's Song Title and three songs, on one label";
  EXPECT_EQ(out.substr(out.size() - 2 * 10 - 5), compress_off() + " " + lpi6() + CR + CR + LF + CR);
}

}  // namespace
}  // namespace kv::reports
