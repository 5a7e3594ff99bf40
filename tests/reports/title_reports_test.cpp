// The title reports and the cassette report, written to a file and compared byte for
// byte with pages laid out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/records.hpp"
#include "engine/page.hpp"
#include "reports/reports.hpp"
#include "support/catalogue.hpp"
#include "support/stop.hpp"
#include "ui/screen.hpp"

namespace kv::reports {
namespace {

using namespace data;
namespace k = ui::key;
using VT = ui::VirtualTerminal;

// A field of a section: text blank-padded to its width.
std::string P(const std::string& s, std::size_t width) {
  // The width is counted in bytes, which equals columns for ASCII text alone. Text longer than the
  // width makes the subtraction wrap round and the string constructor throw, so callers must pass
  // text that fits.
  return s + std::string(width - s.size(), ' ');
}
std::string B(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

// The text stops after 33 blanks because header() adds the date there, which puts it at column 34.
const std::string kCatHeader =
    B(14) + P("Test Catalogue", 45) + "\n\r" + B(27) + "Report by Categories\n\r" + B(33);
// With the two line feeds of the heading, these five make a header of seven lines. The order of
// "\n\r" and "\r\n\r" matters, since the pages are compared byte for byte.
const std::string kColumns =
    "\n\n\n\r" + B(19) + "Title                       Media     NR    Length   Ref.\n\r" +
    "-------------------------------------------- ---------- ----- --------  ----\r\n\r";
// One line feed ends the last line, and the form feed then ends the page.
const std::string kFooter = "\r\n\r\f\r";

class TitleReportTest : public test::CatalogueTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CatalogueTest::SetUp());
    cat.settings.BOLD_ON = "[B]";
    cat.settings.BOLD_OFF = "[b]";
  }
  // Adds a title with the next number; one not stored ends the test.
  void title(const std::string& name, const std::string& artist, const std::string& category,
             const std::string& media, int32_t length = 0, const std::string& ref = "") {
    TitleRecord t;
    t.TITLE = name;
    t.TITLE_NO = ++number_;
    t.ARTIST = artist;
    t.CATEGORY = category;
    t.MEDIA = media;
    t.NOISE_RED = "Dbx";
    t.TOTAL_LENGTH = length;
    t.REF_NO = ref;
    const Status st = cat.titles.add(t);
    if (!st.ok())
      test::stop_test(__FILE__, __LINE__, "title " + name + " was not stored: " + st.text());
  }
  // Output to a file: File, the name, then the ready window's key; the final key after a
  // pause in typing, so that no key is waiting while the report prints.
  void to_file(const std::string& name = "out.txt") {
    vt->keys({k::Right, k::Right, k::Enter}).type(name).keys({k::Enter, ' ', VT::kPause});
  }
  static std::string content(const std::string& name = "out.txt") {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The pages of a report: each ends in the one form feed of its footer.
  static long pages(const std::string& report) { return std::count(report.begin(), report.end(), '\f'); }
  // The lines of each page (its LF bytes, up to and with its form feed): every page of a
  // report is as long as a full one, the last included.
  static std::vector<long> page_lines(const std::string& report) {
    std::vector<long> out;
    long lines = 0;
    for (const char c : report) {
      lines += c == '\n';
      if (c == '\f') {
        out.push_back(lines);
        lines = 0;
      }
    }
    return out;
  }
  // The reports, as the report menu calls them.
  bool by_category() { return run([this] { category_report(cat); }); }
  bool by_media() { return run([this] { media_report(cat); }); }
  bool one_category() { return run([this] { one_category_report(cat); }); }
  bool one_medium() { return run([this] { one_medium_report(cat); }); }
  bool cassettes() { return run([this] { cassette_report(cat); }); }
  static std::string header() { return kCatHeader + ui::today() + kColumns; }
  static std::string category(const std::string& c) {
    return "\n\r " + P("[B]", 10) + "\rCategory:  " + P(c, 20) + "\r\n\r";
  }
  static std::string artist(const std::string& a) {
    return "\n\r " + P("[b]", 10) + "\r  " + P(a, 30) + "\r\n\r";
  }
  static std::string detail(const std::string& t, const std::string& m, const std::string& len = "",
                            const std::string& ref = "") {
    return B(4) + P(t, 40) + " " + P(m, 10) + " " + P("Dbx", 5) + " " + P(len, 8) + "  " +
           P(ref, 4) + "\r\n\r";
  }
  static std::string total(const std::string& n) {
    return "\n\rTotal Number of Titles:  " + n + "\r\n\r";
  }
  // The footer after `body` lines of a page.
  static std::string footer(int body, int length = 51) {
    return "\r" + std::string(static_cast<std::size_t>(length - body), '\n') + kFooter;
  }
  int32_t number_ = 0;
};

TEST_F(TitleReportTest, ByCategoryGroupsByCategoryThenArtist) {
  title("Abbey Road", "Beatles", "Rock", "CD", (47 * 60 + 23) * 100 + 1, "A1");
  title("Rumours", "Fleetwood Mac", "Rock", "CD");
  title("Kind of Blue", "Miles Davis", "Jazz", "CASSETTE", 1, "0042");
  title("Let It Be", "Beatles", "Rock", "Vinyl");
  title("Untitled", "", "", "CD");
  to_file();
  vt->keys({' '});
  ASSERT_TRUE(by_category());
  // Body: 3 categories, 4 artists (2 lines each), 5 titles, the total: 21 lines.
  const std::string want =
      "\r" + header() +                                       //
      category("") + artist("") + detail("Untitled", "CD") +  //
      "\r\r" + category("Jazz") + artist("Miles Davis") +
      detail("Kind of Blue", "CASSETTE", "00:00:00", "0042") +  //
      "\r\r" + category("Rock") + artist("Beatles") + detail("Abbey Road", "CD", "00:47:23", "A1") +
      detail("Let It Be", "Vinyl") + "\r" + artist("Fleetwood Mac") + detail("Rumours", "CD") +  //
      "\r\r" + total("    5") + footer(21);
  EXPECT_EQ(content(), want);
}

TEST_F(TitleReportTest, WideCharactersCountTwoColumnsAndTheColumnsStayAligned) {
  const std::string ten = "\u4e00\u4e8c\u4e09\u56db\u4e94\u516d\u4e03\u516b\u4e5d\u5341";
  const std::string artist = "\u4e2d\u5cf6\u307f\u3086\u304d";  // 5 characters, 10 columns
  const std::string jpop = "\uff2a\uff0d\uff30\uff2f\uff30";     // ＪＰＯＰ, fullwidth: 10 columns
  const std::string cd = "\uff23\uff24";                           // ＣＤ: 4 columns
  title(ten + ten + "x", artist, jpop, cd, 1, "\u00e91");  // 20 wide of 41 characters fit
  title("a" + ten + ten, artist, jpop, "CD");             // the 20th wide would straddle
  title("Caf\u00e9 \u6642\u4ee3", artist, jpop, "CD");
  to_file();
  vt->keys({' '});
  ASSERT_TRUE(by_category());
  // Written out by hand: each field takes its width in columns, a wide character two.
  const std::string want =
      "\r" + header() +
      "\n\r " + P("[B]", 10) + "\rCategory:  " + jpop + B(10) + "\r\n\r" +
      "\n\r " + P("[b]", 10) + "\r  " + artist + B(20) + "\r\n\r" +
      B(4) + ten + ten + " " + cd + B(6) + " " + P("Dbx", 5) + " " + P("00:00:00", 8) + "  " +
      "\u00e91" + B(2) + "\r\n\r" +
      B(4) + "a" + ten + ten.substr(0, 27) + B(1) + " " + P("CD", 10) + " " + P("Dbx", 5) + " " +
      B(8) + "  " + B(4) + "\r\n\r" +
      B(4) + "Caf\u00e9 \u6642\u4ee3" + B(31) + " " + P("CD", 10) + " " + P("Dbx", 5) + " " +
      B(8) + "  " + B(4) + "\r\n\r" +
      "\r\r" + total("    3") + footer(9);
  EXPECT_EQ(content(), want);
}

TEST_F(TitleReportTest, EmptyCatalogueHasOneEmptyGroupAndATotalOfNothing) {
  to_file();
  vt->keys({' '});
  ASSERT_TRUE(by_category());
  EXPECT_EQ(content(),
            "\r" + header() + category("") + artist("") + "\r\r" + total("    0") + footer(6));
}

TEST_F(TitleReportTest, SectionEndingExactlyOnTheBodyLengthBreaksBeforeTheNext) {
  // 4 group lines and 47 titles fill the 51 body lines; the total goes to page 2.
  ASSERT_TRUE(cat.titles.stream().ok());
  for (int i = 0; i < 47; ++i) title('T' + std::to_string(100 + i), "A", "Rock", "CD");
  ASSERT_TRUE(cat.titles.flush().ok());
  to_file();
  vt->keys({' '});
  ASSERT_TRUE(by_category());
  std::string want = "\r" + header() + category("Rock") + artist("A");
  for (int i = 0; i < 47; ++i) want += detail('T' + std::to_string(100 + i), "CD");
  want += "\r\r" + footer(51) + header() + total("   47") + footer(2);
  EXPECT_EQ(content(), want);
  // 7 header lines, 51 of body and the footer's: the total's short page is filled too.
  EXPECT_EQ(page_lines(content()), (std::vector<long>{7 + 51 + 1, 7 + 51 + 1}));
}

TEST_F(TitleReportTest, GrandTotalSeparatesThousands) {
  ASSERT_TRUE(cat.titles.stream().ok());
  for (int i = 0; i < 1000; ++i) title('T' + std::to_string(1000 + i), "A", "Rock", "CD");
  ASSERT_TRUE(cat.titles.flush().ok());
  to_file();
  vt->keys({' '});
  ASSERT_TRUE(by_category());
  // Page 1: 4 group lines and 47 titles; then 51 titles a page; the last page 35 and the
  // total.
  std::string want = "\r" + header() + category("Rock") + artist("A");
  int on_page = 4;
  for (int i = 0; i < 1000; ++i) {
    if (on_page == 51) {
      want += footer(51) + header();
      on_page = 0;
    }
    want += detail('T' + std::to_string(1000 + i), "CD");
    ++on_page;
  }
  EXPECT_EQ(on_page, 35);
  want += "\r\r" + total("1,000") + footer(37);
  EXPECT_EQ(content(), want);
  EXPECT_EQ(pages(content()), 20);
  EXPECT_EQ(page_lines(content()), std::vector<long>(20, 7 + 51 + 1));
}

TEST_F(TitleReportTest, OneCategoryPrintsOnlyItsTitlesAndCountsTheOneAfterAsReviewed) {
  add_category("Jazz");
  add_category("Rock");
  add_category("Soul");
  title("Kind of Blue", "Miles Davis", "Jazz", "CD");
  title("Abbey Road", "Beatles", "Rock", "CD");
  title("Rumours", "Fleetwood Mac", "Rock", "CD");
  title("Let It Be", "Beatles", "Rock", "Vinyl");
  title("Superfly", "Curtis Mayfield", "Soul", "CD");
  // Typed in small letters: the filter ignores letter case as the key does.
  vt->type("rock").keys({k::Enter});
  to_file();
  vt->keys({VT::kSnapshot, ' '});
  ASSERT_TRUE(one_category());
  const std::string want = "\r" + B(14) + P("Test Catalogue", 45) + "\n\r" + B(28) +
                           "Report One Category\n\r" + B(33) + ui::today() + kColumns +
                           category("Rock") + artist("Beatles") + detail("Abbey Road", "CD") +
                           detail("Let It Be", "Vinyl") + "\r" + artist("Fleetwood Mac") +
                           detail("Rumours", "CD") + "\r\r" + total("    3") + footer(11);
  EXPECT_EQ(content(), want);
  // The progress window at the final key: window row r is screen row 8 + r, column 20 + c.
  const auto& g = vt->snapshots().back();
  EXPECT_EQ(VT::text(g, 12, 25, 32), "Total Records on File :        5");
  EXPECT_EQ(VT::text(g, 13, 25, 32), "Total Records Reviewed:        4");
  EXPECT_EQ(VT::text(g, 14, 25, 32), "Total Records Printed :        3");
  EXPECT_EQ(VT::text(g, 25, 1, 80).find("Press any key to continue."), 27u);
}

TEST_F(TitleReportTest, ChosenCategoryWithoutTitlesPrintsItsLineAndNothingElse) {
  add_category("Pop");
  title("Abbey Road", "Beatles", "Rock", "CD");
  vt->type("Pop").keys({k::Enter});
  to_file();
  vt->keys({' '});
  ASSERT_TRUE(one_category());
  EXPECT_EQ(content(), "\r" + B(14) + P("Test Catalogue", 45) + "\n\r" + B(28) +
                           "Report One Category\n\r" + B(33) + ui::today() + kColumns +
                           category("Pop") + artist("") + "\r\r" + total("    0") + footer(6));
}

// Nothing chosen at the prompt (Esc): the report goes on with the blank group, the titles
// stored without one.
TEST_F(TitleReportTest, AOneGroupPromptLeftWithEscPrintsTheTitlesOfTheBlankGroup) {
  add_category("Rock");
  add_media("CD");
  title("Abbey Road", "Beatles", "Rock", "CD");
  title("Loose", "Nobody", "", "");
  title("Untitled", "", "", "");
  vt->type("Ro").keys({k::Esc});  // typed, then left: nothing was checked
  to_file();
  vt->keys({VT::kSnapshot, ' '});
  ASSERT_TRUE(one_category());
  EXPECT_EQ(content(), "\r" + B(14) + P("Test Catalogue", 45) + "\n\r" + B(28) +
                           "Report One Category\n\r" + B(33) + ui::today() + kColumns +
                           category("") + artist("") + detail("Untitled", "") + "\r" +
                           artist("Nobody") + detail("Loose", "") + "\r\r" + total("    2") +
                           footer(10));
  const auto& g = vt->snapshots().back();
  EXPECT_EQ(VT::text(g, 13, 25, 32), "Total Records Reviewed:        3") << "up to Rock's first";
  EXPECT_EQ(VT::text(g, 14, 25, 32), "Total Records Printed :        2");

  vt->keys({k::Esc});
  to_file("media.txt");
  vt->keys({' '});
  ASSERT_TRUE(one_medium());
  const std::string media = content("media.txt");
  EXPECT_NE(media.find("\rMedia:  " + P("", 10) + "\r\n\r"), std::string::npos) << media;
  EXPECT_NE(media.find("Loose"), std::string::npos) << media;
  EXPECT_NE(media.find("Untitled"), std::string::npos) << media;
  EXPECT_EQ(media.find("Abbey Road"), std::string::npos) << media;
  EXPECT_NE(media.find(total("    2")), std::string::npos) << media;
}

TEST_F(TitleReportTest, ByMediaUsesItsOwnColumns) {
  title("Abbey Road", "Beatles", "Rock", "CD", (47 * 60 + 23) * 100 + 1, "A1");
  title("Kind of Blue", "Miles Davis", "Jazz", "CD");
  to_file();
  vt->keys({' '});
  ASSERT_TRUE(by_media());
  const auto media_detail = [](const std::string& t, const std::string& c, const std::string& len) {
    return B(2) + P(t, 40) + " " + P(c, 20) + " " + P("Dbx", 5) + "  " + P(len, 8) + "\r\n\r";
  };
  const std::string want =
      "\r" + B(14) + P("Test Catalogue", 45) + "\n\r" + B(30) + "Report by Media\n\r" + B(33) +
      ui::today() + "\n\n\n\r" + B(19) +
      "Title                         Category        NR     Length\n\r" +
      "------------------------------------------ -------------------- -----  --------\r\n\r" +
      "\n\r " + P("[B]", 10) + "\rMedia:  " + P("CD", 10) + "\r\n\r" +  //
      "\n\r " + P("[b]", 10) + "\r" + P("Beatles", 30) + "\r\n\r" +
      media_detail("Abbey Road", "Rock", "00:47:23") + "\r" +  //
      "\n\r " + P("[b]", 10) + "\r" + P("Miles Davis", 30) + "\r\n\r" +
      media_detail("Kind of Blue", "Jazz", "") + "\r\r" + total("    2") + footer(10);
  EXPECT_EQ(content(), want);
}

// Groups follow the keys: values that differ only in letter case are one group, shown as
// the first title of the group spells it.
TEST_F(TitleReportTest, GroupsCompareAsTheKeysDoAndShowTheFirstSpelling) {
  title("Abbey", "abba", "Rock", "CASSETTE");
  title("Bravo", "ABBA", "rock", "cassette");
  title("Charlie", "abba", "Rock", "Cassette");
  title("Delta", "Beatles", "ROCK", "CD");
  to_file();
  vt->keys({' '});
  ASSERT_TRUE(by_category());
  EXPECT_EQ(content(), "\r" + header() + category("Rock") + artist("abba") +
                           detail("Abbey", "CASSETTE") + detail("Bravo", "cassette") +
                           detail("Charlie", "Cassette") + "\r" + artist("Beatles") +
                           detail("Delta", "CD") + "\r\r" + total("    4") + footer(12));

  const auto media_group = [](const std::string& m) {
    return "\n\r " + P("[B]", 10) + "\rMedia:  " + P(m, 10) + "\r\n\r";
  };
  const auto artist_line = [](const std::string& a) {
    return "\n\r " + P("[b]", 10) + "\r" + P(a, 30) + "\r\n\r";
  };
  const auto media_detail = [](const std::string& t, const std::string& c) {
    return B(2) + P(t, 40) + " " + P(c, 20) + " " + P("Dbx", 5) + "  " + B(8) + "\r\n\r";
  };
  to_file("media.txt");
  vt->keys({' '});
  ASSERT_TRUE(by_media());
  const std::string body = media_group("CASSETTE") + artist_line("abba") +
                           media_detail("Abbey", "Rock") + media_detail("Bravo", "rock") +
                           media_detail("Charlie", "Rock") + "\r\r" + media_group("CD") +
                           artist_line("Beatles") + media_detail("Delta", "ROCK") + "\r\r";
  const std::string text = content("media.txt");
  ASSERT_GT(text.size(), body.size());
  EXPECT_NE(text.find(body + total("    4")), std::string::npos) << text;
}

TEST_F(TitleReportTest, OneMediumPrintsOnlyItsTitles) {
  add_media("CD");
  add_media("Vinyl");
  title("Abbey Road", "Beatles", "Rock", "Vinyl");
  title("Kind of Blue", "Miles Davis", "Jazz", "CD");
  title("Let It Be", "Beatles", "Rock", "CD");
  vt->type("CD").keys({k::Enter});
  to_file();
  vt->keys({' '});
  ASSERT_TRUE(one_medium());
  const auto artist_line = [](const std::string& a) {
    return "\n\r " + P("[b]", 10) + "\r" + P(a, 30) + "\r\n\r";
  };
  const auto media_detail = [](const std::string& t, const std::string& c) {
    return B(2) + P(t, 40) + " " + P(c, 20) + " " + P("Dbx", 5) + "  " + B(8) + "\r\n\r";
  };
  // Key order within CD: by artist, Beatles before Miles Davis.
  const std::string want =
      "\r" + B(14) + P("Test Catalogue", 45) + "\n\r" + B(27) + "Report One Media Type\n\r" +
      B(33) + ui::today() + "\n\n\n\r" + B(19) +
      "Title                         Category        NR     Length\n\r" +
      "------------------------------------------ -------------------- -----  --------\r\n\r" +
      "\n\r " + P("[B]", 10) + "\rMedia:  " + P("CD", 10) + "\r\n\r" + artist_line("Beatles") +
      media_detail("Let It Be", "Rock") + "\r" + artist_line("Miles Davis") +
      media_detail("Kind of Blue", "Jazz") + "\r\r" + total("    2") + footer(10);
  EXPECT_EQ(content(), want);
}

TEST_F(TitleReportTest, CassettesOnlyByReferenceWithTheArtistBelow) {
  title("Zeta", "Artist Z", "Rock", "CASSETTE", 0, "0002");
  title("Alpha", "Artist A", "Rock", "cass c-90", 0, "0002");
  title("Disc", "Artist D", "Rock", "CD", 0, "0001");
  title("Mc", "Artist M", "Rock", "MC-CASS", 0, "0001");
  title("Blank Ref", "Artist B", "Rock", "TAPECASS", (60 * 60 + 1) * 100 + 1);
  to_file();
  vt->keys({VT::kSnapshot, ' '});
  ASSERT_TRUE(cassettes());
  const auto cassette = [](const std::string& t, const std::string& a, const std::string& len,
                           const std::string& ref) {
    return B(4) + P(t, 40) + " " + P("", 10) + " " + P("Dbx", 5) + " " + P(len, 8) + "  " +
           P(ref, 4) + "\n\r" + B(6) + P(a, 30) + "\r\n\n\r";
  };
  const std::string want =
      "\r" + B(14) + P("Test Catalogue", 45) + "\n\r" + B(28) + "Report Cassettes Only\n\r" +
      B(34) + ui::today() + "\n\n\n\r" + B(17) +
      "Title/Artist                  Source    NR    Length   Ref.\n\r" + B(4) +
      "---------------------------------------- ---------- ----- --------  ----\r\n\n\r" +
      cassette("Blank Ref", "Artist B", "01:00:01", "") +
      cassette("Alpha", "Artist A", "", "0002") + cassette("Zeta", "Artist Z", "", "0002") + B(4) +
      "Total Number of Titles:      3\r\n\r" + footer(10, 50);
  EXPECT_EQ(content(), want);
  const auto& g = vt->snapshots().back();
  EXPECT_EQ(VT::text(g, 13, 25, 32), "Total Records Reviewed:        5");
  EXPECT_EQ(VT::text(g, 14, 25, 32), "Total Records Printed :        3");
}

TEST_F(TitleReportTest, SeventeenthCassetteStartsTheNextPage) {
  ASSERT_TRUE(cat.titles.stream().ok());
  for (int i = 0; i < 17; ++i) title('C' + std::to_string(10 + i), "A", "", "CASS", 0, "1");
  ASSERT_TRUE(cat.titles.flush().ok());
  to_file();
  vt->keys({' '});
  ASSERT_TRUE(cassettes());
  const std::string out = content();
  // Page 1: header, 16 titles of 3 lines, the fill of 2 lines and the footer.
  const auto first_ff = out.find('\f');
  ASSERT_NE(first_ff, std::string::npos);
  EXPECT_EQ(out.substr(first_ff - 8, 9), "\n\r\r\n\n\r\n\r\f");
  EXPECT_GT(out.find("C26"), first_ff);
  EXPECT_LT(out.find("C25"), first_ff);
  EXPECT_EQ(pages(out), 2);
  // 8 header lines, 50 of body and the footer's, on the last page as well.
  EXPECT_EQ(page_lines(out), (std::vector<long>{8 + 50 + 1, 8 + 50 + 1}));
}

TEST_F(TitleReportTest, NothingIsWrittenWhenTheDeviceOrReadyWindowIsLeft) {
  title("Abbey Road", "Beatles", "Rock", "CD");
  struct Case {
    const char* name;
    std::vector<int> keys;
  };
  const Case cases[] = {
      {"Esc on the device menu", {k::Esc}},
      {"Esc on the ready window", {k::Right, k::Right, k::Enter, 'o', 'u', 't', k::Enter, k::Esc}},
  };
  for (const auto& c : cases) {
    vt->keys(c.keys);
    ASSERT_TRUE(by_category()) << c.name;
    EXPECT_FALSE(std::filesystem::exists("out")) << c.name;
  }
}

TEST_F(TitleReportTest, PlusNameAppendsAndKeepsItsPlus) {
  { std::ofstream("log.txt", std::ios::binary) << "before"; }
  to_file("+log.txt");
  vt->keys({' '});
  ASSERT_TRUE(by_category());
  EXPECT_FALSE(std::filesystem::exists("+log.txt")) << "the plus is the append mark, not the name";
  EXPECT_EQ(content("log.txt"), "before\r" + header() + category("") + artist("") + "\r\r" +
                                    total("    0") + footer(6));
}

// A name of the full 30 characters is written whole: the report's append mode is not put
// in front of the name, where it pushed the last character out.
TEST_F(TitleReportTest, AFullThirtyCharacterNameGetsTheWholeReport) {
  const std::string name = std::string(26, 'r') + ".txt";
  const std::string want = "\r" + header() + category("") + artist("") + "\r\r" + total("    0") + footer(6);
  to_file(name);
  vt->keys({' '});
  ASSERT_TRUE(by_category());
  EXPECT_EQ(content(name), want);
  EXPECT_FALSE(std::filesystem::exists(name.substr(0, 29)));
  // Again, onto the file that now exists: asked about, then replaced, not appended to.
  vt->keys({k::Right, k::Right, k::Enter}).type(name).keys({k::Enter, 'Y', k::Enter, ' ', VT::kPause, ' '});
  ASSERT_TRUE(by_category());
  EXPECT_EQ(content(name), want);
}

// "con" typed as the file name is the screen: no ready window, the report on the screen,
// and no file named con.
TEST_F(TitleReportTest, ConInSmallLettersIsTheScreen) {
  title("Abbey Road", "Beatles", "Rock", "CD");
  vt->keys({k::Right, k::Right, k::Enter}).type("con").keys({k::Enter, VT::kPause, VT::kSnapshot, ' '});
  ASSERT_TRUE(by_category());
  const auto& g = vt->snapshots().back();
  EXPECT_EQ(VT::text(g, 2, 28, 20), "Report by Categories");
  EXPECT_EQ(VT::text(g, 25, 1, 80).find("Press any key to continue."), 27u);
  EXPECT_FALSE(std::filesystem::exists("con"));
  EXPECT_FALSE(std::filesystem::exists("CON"));
}

TEST_F(TitleReportTest, EscWhilePrintingStopsAndCompletesThePage) {
  ASSERT_TRUE(cat.titles.stream().ok());
  for (int i = 0; i < 5; ++i) title('T' + std::to_string(i), "A", "Rock", "CD");
  ASSERT_TRUE(cat.titles.flush().ok());
  // A key waiting while the report prints: Esc aborts after the section being printed.
  vt->keys({k::Right, k::Right, k::Enter}).type("out.txt");
  vt->keys({k::Enter, ' ', k::Esc, VT::kSnapshot, ' '});
  ASSERT_TRUE(by_category());
  EXPECT_EQ(VT::text(vt->snapshots().back(), 25, 1, 80).find("Aborted; press any key."), 28u);
  // The first section (the category line) was printed; the page is filled and closed.
  EXPECT_EQ(content(), "\r" + header() + category("Rock") + footer(2));
}

TEST_F(TitleReportTest, ScreenPausesWhenAPageIsFullAndEscEndsTheReport) {
  ASSERT_TRUE(cat.titles.stream().ok());
  for (int i = 0; i < 12; ++i) title('T' + std::to_string(10 + i), "A", "Rock", "CD");
  ASSERT_TRUE(cat.titles.flush().ok());
  // Screen; the pause comes after the 11th title: 7 + 4 + 11 lines leave the report's
  // next line at 23.
  vt->keys({k::Right, k::Enter, VT::kPause, VT::kSnapshot, k::Esc});
  ASSERT_TRUE(by_category());
  const auto& g = vt->snapshots().back();
  EXPECT_EQ(VT::text(g, 25, 1, 80).find("Press any key to continue; ESC to abort."), 20u);
  EXPECT_EQ(VT::text(g, 3, 34, 8), ui::today());
  EXPECT_EQ(VT::text(g, 22, 5, 3), "T20");
  EXPECT_EQ(VT::text(g, 23, 5, 3), "   ");
  EXPECT_FALSE(std::filesystem::exists("CON")) << "the screen is no file";
}

// Stored text with control bytes, escape sequences, bytes that are not UTF-8, bidi and
// zero-width marks: on the screen each shows as one middle dot and the columns after it
// stay in place; a file keeps the bytes as stored.
TEST_F(TitleReportTest, StoredControlBytesShowAsDotsOnTheScreenAndStayInAFile) {
  struct Case {
    std::string stored, shown;
  };
  const Case cases[] = {
      {"A\fB form feed", "A·B form feed"},
      {"C\x1b" "[2JD erase", "C·[2JD erase"},
      {"E\xff\xfe" "F bytes", "E··F bytes"},
      {"G\u202eH bidi", "G·H bidi"},
      {"I\u200bJ zero width", "I·J zero width"},
      {"K\r\nL\bM\t", "K··L·M·"},
      {"N\u009bO c1", "N·O c1"},
  };
  for (const auto& c : cases) title(c.stored, "A", "Rock", "CD");
  vt->keys({k::Right, k::Enter, VT::kPause, VT::kSnapshot, k::Esc});
  ASSERT_TRUE(by_category());
  const auto& g = vt->snapshots().back();
  EXPECT_EQ(VT::text(g, 3, 34, 8), ui::today()) << "nothing blanked the screen";
  for (const auto& c : cases) {
    int row = 0;
    for (int r = 1; r <= ui::kRows && row == 0; ++r)
      if (VT::text(g, r, 5, 40).rfind(c.shown, 0) == 0) row = r;
    ASSERT_NE(row, 0) << c.shown;
    EXPECT_EQ(VT::text(g, row, 46, 2), "CD") << c.shown << ": the columns after it stay";
  }

  to_file();
  vt->keys({' '});
  ASSERT_TRUE(by_category());
  const std::string bytes = content();
  for (const auto& c : cases) EXPECT_NE(bytes.find(c.stored), std::string::npos) << c.shown;
}

TEST_F(TitleReportTest, FailedOutputIsShownToTheUser) {
  title("Abbey Road", "Beatles", "Rock", "CD");
  // /dev/full exists (the replace question is answered Y) and takes no bytes.
  vt->keys({k::Right, k::Right, k::Enter}).type("/dev/full");
  vt->keys({k::Enter, k::Del, 'Y', k::Enter, ' ', VT::kPause, VT::kSnapshot, ' '});
  ASSERT_TRUE(by_category());
  const std::string bar = VT::text(vt->snapshots().back(), 25, 1, 80);
  EXPECT_NE(bar.find("Cannot Write /dev/full"), std::string::npos) << bar;
  EXPECT_NE(bar.find("No space left on device"), std::string::npos) << bar;
}

TEST_F(TitleReportTest, ReadyAndProgressWindowsStandWhereTheyBelong) {
  title("Abbey Road", "Beatles", "Rock", "CD");
  title("Kind of Blue", "Miles Davis", "Jazz", "CD");
  vt->keys({k::Right, k::Right, k::Enter}).type("out.txt");
  vt->keys({k::Enter, VT::kSnapshot, ' ', VT::kPause, VT::kSnapshot, ' '});
  ASSERT_TRUE(by_category());
  const auto& s = vt->snapshots();
  ASSERT_EQ(s.size(), 2u);
  struct Placed {
    std::size_t snap;
    int row, col;  // screen row and column
    const char* text;
    ui::Colors colors;
  };
  const Placed texts[] = {
      // Ready: 8 x 34 at row 9, column 24.
      {0, 9, 24, "╔", {15, 4}},
      {0, 16, 57, "╝", {15, 4}},
      {0, 11, 33, "Ready to Print...", {15, 4}},
      {0, 13, 31, "Press <ESC> to Abort,", {15, 4}},
      {0, 14, 30, "or any key to continue.", {15, 4}},
      // Progress: 9 x 40 at row 9, column 21, at the final key.
      {1, 9, 21, "╔", {15, 1}},
      {1, 11, 21, "╠═", {15, 1}},
      {1, 15, 21, "╠═", {15, 1}},
      {1, 17, 60, "╝", {15, 1}},
      {1, 10, 30, "Printing in Progress...", {14, 1}},
      {1, 16, 30, "<ESC> to Abort Report.", {14, 1}},
      {1, 12, 25, "Total Records on File :", {11, 1}},
      {1, 13, 25, "Total Records Reviewed:", {11, 1}},
      {1, 14, 25, "Total Records Printed :", {11, 1}},
      {1, 12, 50, "      2", {15, 1}},
      {1, 13, 50, "      2", {15, 1}},
      {1, 14, 50, "      2", {15, 1}},
  };
  for (const auto& t : texts) {
    const std::string want = t.text;
    EXPECT_EQ(VT::text(s[t.snap], t.row, t.col, static_cast<int>(char_count(want))), want) << want;
    EXPECT_EQ(s[t.snap][t.row - 1][t.col - 1].colors, t.colors) << want;
  }
}

}  // namespace
}  // namespace kv::reports
