// The statistics and the duplicates: each report, written to a file, against the same
// report worked out independently from the record files by a Python script
// (data/collection_figures.py: SQLite's own module and Python's own Unicode data), byte
// for byte; and the statistics screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/playing_time.hpp"
#include "print/poppler.hpp"
#include "reports/collection.hpp"
#include "support/catalogue.hpp"
#include "ui/help.hpp"
#include "ui/keys.hpp"

namespace kv::reports {
namespace {

using namespace data;
namespace k = ui::key;
using VT = ui::VirtualTerminal;

const std::string kScript =
    std::string(KORVEN_SOURCE_DIR) + "/tests/reports/data/collection_figures.py";

std::string content(const std::filesystem::path& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Title {
  const char* title;
  const char* artist;
  const char* category;
  const char* media;
  long long length;  // a time value
  int16_t year;
  const char* ref;
};

// Letter case, accents, ß, fullwidth letters and wide characters fold as the keys fold;
// titles without a category, a medium, a year or a length; one album on two media and
// entered twice on one.
const std::vector<Title> kTitles = {
    {"Abbey Road", "The Beatles", "Rock", "CD", base::time_value(0, 47, 23), 1969, "A1"},
    {"abbey road", "the BEATLES", "rock", "Cassette", base::time_value(0, 47, 0), 1969, "A2"},
    {"Électro Nuit", "Ämon", "Électro", "LP", base::time_value(0, 1, 40), 1984, "E1"},
    {"ELECTRO NUIT", "amon", "electro", "LP", base::time_value(0, 1, 30), 1980, "E2"},
    {"東京の夜景", "A坂本龍一坂本龍一坂本龍一坂本龍一", "Ｊａｚｚ", "CD", 0, 0, "J1"},
    {"Kind of Blue", "Miles Davis", "Jazz", "", base::time_value(0, 45, 44), 1959, "J2"},
    {"Untitled", "", "", "", 0, 0, ""},
    {"Abbey Road", "The Beatles", "Rock", "CD", base::time_value(0, 47, 23), 2019, "A3"},
    {"Straße", "Kraftwerk", "Électro", "CD", base::time_value(1, 0, 0), 1977, "K1"},
    {"STRASSE", "KRAFTWERK", "Electro", "MiniDisc", base::time_value(0, 59, 59), 1977, "K2"},
    {"Abbey Road", "Various", "Rock", "CD", base::time_value(0, 30, 0), 1970, "V1"},
};

class CollectionReports : public kv::test::CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    vt->set_date({2024, 3, 15});
  }
  void add(const Title& t, int32_t no) {
    TitleRecord r;
    r.TITLE = t.title;
    r.TITLE_NO = no;
    r.ARTIST = t.artist;
    r.CATEGORY = t.category;
    r.MEDIA = t.media;
    r.TOTAL_LENGTH = static_cast<int32_t>(t.length);
    r.COPYRIGHT = t.year;
    r.REF_NO = t.ref;
    ASSERT_TRUE(cat.titles.add(r).ok());
  }
  void small_catalogue() {
    int32_t no = 0;
    for (const Title& t : kTitles) ASSERT_NO_FATAL_FAILURE(add(t, ++no));
    // On two titles each, whatever the case and accents: two songs; on one title twice,
    // or by another author, or on a title that is gone: none.
    add_song(1, 1, "Come Together", 420, "Lennon");
    add_song(2, 1, "come together", 419, "LENNON");
    add_song(8, 1, "Come Together", 420, "Lennon");
    add_song(1, 2, "Something", 303, "Harrison");
    add_song(1, 3, "Something", 303, "Harrison");
    add_song(1, 4, "Yesterday", 205, "Lennon");
    add_song(2, 4, "Yesterday", 205, "McCartney");
    add_song(3, 1, "Ça plane pour moi", 140, "Plastic Bertrand");
    add_song(4, 1, "CA PLANE POUR MOI", 130, "plastic bertrand");
    add_song(99, 1, "Blue in Green", 537, "Evans");
    add_song(6, 3, "Blue in Green", 537, "Evans");
  }
  // The report to a file: File, its name, the ready window's key and the final key.
  bool to_file(const std::string& name, void (*report)(Catalogue&)) {
    vt->keys({k::Right, k::Right, k::Enter}).type(name).keys({k::Enter, ' ', VT::kPause, ' '});
    return run([this, report] { report(cat); });
  }
  // What the script makes of the files, once the catalogue has let go of them.
  std::string independent(const std::string& kind) {
    (void)cat.close();
    const std::string out = (dir / ("expected-" + kind)).string();
    const std::string command = "python3 '" + kScript + "' '" + dir.string() + "' " + kind +
                                " 03/15/24 > '" + out + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    const std::string expected = content(out);
    EXPECT_GT(expected.size(), 300u) << "the script wrote a report";
    return expected;
  }
};

TEST_F(CollectionReports, TheStatisticsReportIsTheIndependentFiguresByteForByte) {
  ASSERT_NO_FATAL_FAILURE(small_catalogue());
  ASSERT_TRUE(to_file("stats.txt", statistics_report));
  const std::string got = content(dir / "stats.txt");
  const std::string want = independent("statistics");
  EXPECT_EQ(got, want);
  // What the comparison stands on, seen in the report itself: Rock and rock are one row
  // of three titles named as the first is; the carry of 1:40 and 1:30; wide characters
  // cut at the column, never half of one.
  EXPECT_NE(got.find("  Rock                                   4        2:51:46  ██████████████████\r"),
            std::string::npos);
  EXPECT_NE(got.find("  Électro                                4        2:03:09  "), std::string::npos);
  EXPECT_NE(got.find("  1980-1989                              2        0:03:10  "), std::string::npos);
  // The songs: 4:20 + 4:19 + 4:20 + 3:03 + 3:03 + 2:05 + 2:05 + 1:40 + 1:30 + 5:37 + 5:37 in
  // seconds is 37:39; their stored values add up to 3619, which is no time.
  EXPECT_NE(got.find("  Songs' playing time:" + std::string(9, ' ') + "0:37:39\r\n\r"), std::string::npos);
  // 1 + 14 x 2 columns, a blank where the fifteenth would straddle the 30th column.
  EXPECT_NE(got.find("  A坂本龍一坂本龍一坂本龍一坂本  " + std::string(8, ' ') + "1"), std::string::npos);
  for (const char* none : {"(no category)", "(no medium)", "(no year)", "(no artist)"}) {
    EXPECT_NE(got.find(none), std::string::npos) << none;
  }
}

// Years enough for rows that run over a page: the page breaks as every report's does.
TEST_F(CollectionReports, AStatisticsReportOfManyRowsBreaksItsPagesAsTheScriptDoes) {
  ASSERT_NO_FATAL_FAILURE(small_catalogue());
  for (int i = 0; i < 40; ++i) {
    const std::string artist = "Artist " + std::to_string(i % 23);
    const Title t{"Old", artist.c_str(), "Folk", "LP", base::time_value(0, i, 1),
                  static_cast<int16_t>(1600 + 10 * i), ""};
    ASSERT_NO_FATAL_FAILURE(add(t, 100 + i));
  }
  ASSERT_TRUE(to_file("pages.txt", statistics_report));
  const std::string got = content(dir / "pages.txt");
  EXPECT_EQ(got, independent("statistics"));
  EXPECT_GE(std::count(got.begin(), got.end(), '\f'), 2) << "more than one page";
}

TEST_F(CollectionReports, TheDuplicatesReportIsTheIndependentGroupsByteForByte) {
  ASSERT_NO_FATAL_FAILURE(small_catalogue());
  ASSERT_TRUE(to_file("dupl.txt", duplicates_report));
  const std::string got = content(dir / "dupl.txt");
  EXPECT_EQ(got, independent("duplicates"));
  // Abbey Road three times by the Beatles (on two media), not with Various; Straße and
  // STRASSE; Électro Nuit twice. Come Together on three titles, Ça plane on two, Blue in
  // Green on title 6 and on the number of a title that is gone.
  EXPECT_NE(got.find("  Titles entered more than once:" + std::string(10, ' ') + "3\r\n\r" +
                     "  Their entries:" + std::string(26, ' ') + "7\r\n\r" +
                     "  Songs on more than one title:" + std::string(11, ' ') + "3\r\n\r"),
            std::string::npos);
  EXPECT_EQ(got.find("Various"), std::string::npos);
  EXPECT_EQ(got.find("Something"), std::string::npos) << "twice on one title only";
  EXPECT_EQ(got.find("Yesterday"), std::string::npos) << "two authors";
}

TEST_F(CollectionReports, AnEmptyCatalogueHasTotalsOfNoneAndNoDuplicates) {
  ASSERT_TRUE(to_file("empty-stats.txt", statistics_report));
  ASSERT_TRUE(to_file("empty-dupl.txt", duplicates_report));
  const std::string stats = content(dir / "empty-stats.txt");
  const std::string dupl = content(dir / "empty-dupl.txt");
  EXPECT_NE(stats.find("  Playing time:" + std::string(16, ' ') + "0:00:00\r\n\r"), std::string::npos);
  EXPECT_EQ(stats, independent("statistics"));
  EXPECT_EQ(dupl, independent("duplicates"));
}

// The screen: the same lines, the bars in the cells the window leaves (21 of 80).
TEST_F(CollectionReports, TheStatisticsScreenScrollsTheLinesWithBarsScaledToTheWindow) {
  ASSERT_NO_FATAL_FAILURE(small_catalogue());
  vt->keys({VT::kSnapshot, k::PgDn, VT::kSnapshot, k::End, VT::kSnapshot, k::Home, VT::kSnapshot,
            k::Esc});
  ASSERT_TRUE(run([this] { statistics_screen(cat); }));
  const auto& s = vt->snapshots();
  ASSERT_EQ(s.size(), 4u);
  EXPECT_NE(VT::text(s[0], 1).find("Collection Statistics"), std::string::npos);
  EXPECT_EQ(VT::text(s[0], 3), "  Titles:" + std::string(27, ' ') + "11" + std::string(42, ' '));
  const std::string rock = VT::text(s[0], 14);
  EXPECT_EQ(rock.substr(0, 59), "  Rock                                   4        2:51:46  ");
  std::string full;
  for (int i = 0; i < 21; ++i) full += "\u2588";
  EXPECT_EQ(rock.substr(59), full) << "the longest row fills the 21 cells left";
  EXPECT_NE(VT::text(s[1], 3), VT::text(s[0], 3)) << "PgDn scrolled";
  EXPECT_EQ(VT::text(s[3], 3), VT::text(s[0], 3)) << "Home is the first screen";
  bool artists_shown = false;
  for (int r = 3; r <= 24; ++r) artists_shown |= VT::text(s[2], r).find("Miles Davis") != std::string::npos;
  EXPECT_TRUE(artists_shown) << "End shows the last lines: the artists";
  EXPECT_NE(VT::text(s[0], 25).find("Esc - Return"), std::string::npos);
}

TEST_F(CollectionReports, F1OnTheStatisticsScreenShowsItsTopic) {
  ui::help_file(std::string(KORVEN_SOURCE_DIR) + "/help/KORVEN.HLP");
  vt->keys({k::F1, VT::kSnapshot, k::Esc, VT::kSnapshot, k::Esc});
  const bool returned = run([this] { statistics_screen(cat); });
  ui::help_file("");
  ASSERT_TRUE(returned);
  const auto& s = vt->snapshots();
  ASSERT_EQ(s.size(), 2u);
  bool topic = false;
  for (int r = 1; r <= ui::kRows; ++r) topic |= VT::text(s[0], r).find("STATISTICS") != std::string::npos;
  EXPECT_TRUE(topic) << "the topic's heading";
  EXPECT_NE(VT::text(s[1], 1).find("Collection Statistics"), std::string::npos) << "back on the screen";
}

// A PDF: the report's text pages, then each table as a bar chart on a page of its own.
TEST_F(CollectionReports, ThePdfOfTheStatisticsDrawsEachTableAsABarChartAfterItsPages) {
  ASSERT_NO_FATAL_FAILURE(small_catalogue());
  ASSERT_TRUE(to_file("stats.pdf", statistics_report));
  const auto pdf = dir / "stats.pdf";
  std::string error;
  const std::optional<Statistics> figures = statistics(cat, error);
  ASSERT_TRUE(figures) << error;
  ASSERT_EQ(figures->tables.size(), 4u);
  ASSERT_EQ(print::test::info(pdf, "Pages"), "5") << "one page of text, four of charts";
  for (int page = 2; page <= 5; ++page) {
    SCOPED_TRACE(page);
    const StatTable& table = figures->tables[static_cast<std::size_t>(page - 2)];
    const std::string text = print::test::run("pdftotext -raw -f " + std::to_string(page) + " -l " +
                                              std::to_string(page) + " " + print::test::quoted(pdf) + " -");
    EXPECT_NE(text.find(table.heading), std::string::npos) << text;
    for (const StatRow& r : table.rows) {
      if (r.name.starts_with("\uFF2A")) continue;  // fullwidth letters: no glyphs in this font
      EXPECT_NE(text.find(r.name), std::string::npos) << r.name << "\n" << text;
      EXPECT_NE(text.find(r.name + " " + std::to_string(r.titles) + " " + long_time(r.seconds)), std::string::npos)
          << r.name << "\n" << text;
    }
    // One filled bar a row, in the bars' colour, as drawn (pdftocairo's SVG of the page).
    const auto svg = dir / ("chart" + std::to_string(page) + ".svg");
    print::test::run("pdftocairo -svg -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                     print::test::quoted(pdf) + " " + print::test::quoted(svg));
    const std::string drawn = content(svg);
    std::size_t bars = 0;
    for (auto at = drawn.find("fill:rgb(19.9"); at != std::string::npos; at = drawn.find("fill:rgb(19.9", at + 1)) ++bars;
    EXPECT_EQ(bars, table.rows.size());
  }
}

TEST(CollectionFigures, TimesAndBars) {
  EXPECT_EQ(long_time(0), "0:00:00");
  EXPECT_EQ(long_time(190), "0:03:10");
  EXPECT_EQ(long_time(1234LL * 3600 + 5 * 60 + 9), "1,234:05:09");
  EXPECT_EQ(long_time(750000LL * 3600), "750,000:00:00");
  EXPECT_EQ(bar(10, 10, 4), "████");
  EXPECT_EQ(bar(5, 10, 3), "█▌");
  EXPECT_EQ(bar(1, 1000, 3), "▏") << "a count above 0 is never an empty bar";
  EXPECT_EQ(bar(0, 10, 3), "");
}

}  // namespace
}  // namespace kv::reports
