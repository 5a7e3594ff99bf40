// J-cards as a PDF, looked at with poppler's tools: the panels and folds where they belong
// at real size, every song's text found on its card, every script's font embedded, the
// report's name as the document's title.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "print/jcard.hpp"
#include "print/jcard_pdf.hpp"
#include "print/poppler.hpp"

namespace kv::print {
namespace {

namespace fs = std::filesystem;

// Draws cards into a PDF and checks what poppler's tools read back from it. A test builds its
// texts with card(), make() runs them through jcard_pdf and writes the bytes into a temporary
// directory, and folds() or the poppler helpers take the path it returns. SetUp makes that
// directory anew for each test and TearDown removes it. Positions are in points, 72 to the inch,
// so an expected place is the card's corner from jcard_places plus panel widths.
class JCardPdfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the six X's, so this has to be a writable array, not a
    // pointer to a literal.
    char name[] = "/tmp/korven-jcard-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path make(const std::vector<JCardText>& cards, Paper paper, std::vector<std::string>* cut = nullptr) {
    std::string bytes, error;
    const bool ok = jcard_pdf(cards, paper, standard_jcard(), "J-Cards: Test",
                              [&bytes](std::string_view b) {
                                bytes.append(b);
                                return true;
                              },
                              error, cut);
    EXPECT_TRUE(ok) << error;
    // The name is fixed: a second call in the same test writes over the first PDF.
    const fs::path pdf = dir_ / "cards.pdf";
    // The unnamed stream closes at the end of this statement, so the bytes are written out before
    // a tool opens the file.
    std::ofstream(pdf, std::ios::binary) << bytes;
    return pdf;
  }

  // The x of every dashed vertical line on page 1 (the folds), from the page as SVG.
  std::vector<double> folds(const fs::path& pdf) {
    const fs::path svg = dir_ / "cards.svg";
    test::run("pdftocairo -svg -f 1 -l 1 " + test::quoted(pdf) + " " + test::quoted(svg));
    std::ifstream in(svg);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    // Takes a dashed path that starts with one M and one L; of its four numbers only the first,
    // the x of the starting point, is kept.
    static const std::regex dashed(R"re(<path style="[^"]*stroke-dasharray[^"]*" d="M ([0-9.]+) ([0-9.]+) L ([0-9.]+) ([0-9.]+) ")re");
    std::vector<double> xs;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), dashed); it != std::sregex_iterator(); ++it)
      xs.push_back(std::stod((*it)[1]));
    return xs;
  }

  fs::path dir_;
};

JCardText card(const std::string& title, const std::vector<std::string>& a, const std::vector<std::string>& b) {
  JCardText t{.title = title, .artist = "The Cure", .tape = "C60", .noise_reduction = "Dolby B",
              .tape_source = "CD"};
  // The numbering runs on from side A to side B: two songs and then one are 1, 2 and 3. The
  // lengths differ, so 4:25 stands for side A and 3:10 for side B.
  int n = 0;
  for (const auto& s : a) t.side_a.push_back({std::to_string(++n), s, "4:25"});
  for (const auto& s : b) t.side_b.push_back({std::to_string(++n), s, "3:10"});
  return t;
}

TEST_F(JCardPdfTest, PanelsFoldsAndSongsAtRealSize) {
  const fs::path pdf = make({card("Disintegration", {"Plainsong", "Lovesong"}, {"Closedown", "Lullaby"})},
                            Paper::A4);
  EXPECT_EQ(test::info(pdf, "Pages"), "1");
  EXPECT_EQ(test::info(pdf, "Title"), "J-Cards: Test");
  EXPECT_EQ(test::info(pdf, "Page size"), "595.276 x 841.89 pts (A4)");
  const Place at = jcard_places(Paper::A4, standard_jcard())[0];

  // The folds 2.5 in and 3 in from the card's left edge, the card 4.0625 in high.
  const std::vector<double> xs = folds(pdf);
  // ASSERT stops the test before xs is indexed. The offsets are 2.5 x 72 = 180 and 3 x 72 = 216,
  // in the order the folds stand in the SVG.
  ASSERT_EQ(xs.size(), 2u);
  EXPECT_NEAR(xs[0], at.x + 180.0, 0.5);
  EXPECT_NEAR(xs[1], at.x + 216.0, 0.5);

  const std::vector<test::Word> words = test::words(pdf);
  for (const char* song : {"Plainsong", "Lovesong", "Closedown", "Lullaby"}) {
    const test::Word* w = test::find_word(words, song);
    ASSERT_NE(w, nullptr) << song;
    EXPECT_GT(w->x_min, at.x) << song << " on the front panel";
    EXPECT_LT(w->x_max, at.x + 180.0) << song << " on the front panel";
    EXPECT_GT(w->y_min, at.y) << song;
    EXPECT_LT(w->y_max, at.y + 292.5) << song;
  }
  for (const char* heading : {"Side", "4:25", "3:10"}) EXPECT_NE(test::find_word(words, heading), nullptr) << heading;
  // Along the spine: the title's word lies between the folds.
  const test::Word* spine = test::find_word(words, "Disintegration", 1);
  ASSERT_NE(spine, nullptr);
  EXPECT_GT(spine->x_min, at.x + 180.0);
  EXPECT_LT(spine->x_max, at.x + 216.0);
  EXPECT_GT(spine->y_max - spine->y_min, spine->x_max - spine->x_min) << "it runs along the spine";
  // The flap: the tape's name between the second fold and the card's right edge.
  const test::Word* flap = test::find_word(words, "C60");
  ASSERT_NE(flap, nullptr);
  EXPECT_GT(flap->x_min, at.x + 216.0);
  // 180 for the front, 36 for the spine and 45 for the flap make 261, the card's right edge.
  EXPECT_LT(flap->x_max, at.x + 261.0);
}

TEST_F(JCardPdfTest, EveryScriptPrintsWithItsFontEmbedded) {
  const fs::path pdf = make({card("\u6771\u4eac\u30e9\u30a4\u30d6", {"\u041a\u0438\u043d\u043e", "\u0395\u03bb\u03bb\u03ac\u03b4\u03b1"},
                                  {"\ud55c\uad6d\uc5b4", "caf\u0065\u0301"})},
                            Paper::Letter);
  const std::string text = test::run("pdftotext " + test::quoted(pdf) + " -");
  for (const char* s : {"\u6771\u4eac\u30e9\u30a4\u30d6", "\u041a\u0438\u043d\u043e", "\u0395\u03bb\u03bb\u03ac\u03b4\u03b1", "\ud55c\uad6d\uc5b4"})
    EXPECT_NE(text.find(s), std::string::npos) << s << " in:\n" << text;
  const std::string fonts = test::run("pdffonts " + test::quoted(pdf));
  EXPECT_NE(fonts.find("DejaVuSans"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("CJK"), std::string::npos) << "a CJK font embedded for the Japanese and Korean:\n" << fonts;
  // pdffonts prints yes or no, padded to three characters, under emb, sub and uni. The pattern
  // matches a no in any of the three, so passing also means subset fonts with a Unicode map.
  EXPECT_EQ(fonts.find(" no  "), std::string::npos) << "every font embedded:\n" << fonts;
}

TEST_F(JCardPdfTest, ThirtySongsFitAndTooManyAreReported) {
  std::vector<std::string> a, b;
  for (int i = 1; i <= 15; ++i) a.push_back("Song" + std::to_string(i));
  for (int i = 16; i <= 30; ++i) b.push_back("Song" + std::to_string(i));
  std::vector<std::string> cut;
  const fs::path pdf = make({card("Thirty", a, b)}, Paper::A4, &cut);
  EXPECT_TRUE(cut.empty()) << cut.front();
  // Read the words now: the next make() replaces cards.pdf.
  const std::vector<test::Word> words = test::words(pdf);
  for (int i = 1; i <= 30; ++i) EXPECT_NE(test::find_word(words, "Song" + std::to_string(i)), nullptr) << i;

  std::vector<std::string> many;
  for (int i = 1; i <= 99; ++i) many.push_back("Track" + std::to_string(i));
  make({card("Ninety-Nine", many, {})}, Paper::A4, &cut);
  // ASSERT, because back() on an empty vector is undefined. The report of the songs left off has
  // to be the last entry.
  ASSERT_FALSE(cut.empty());
  EXPECT_NE(cut.back().find("left off the card of Ninety-Nine"), std::string::npos) << cut.back();
}

TEST_F(JCardPdfTest, FiveCardsTakeTwoSheets) {
  // An A4 sheet takes four standard cards, so five is the smallest number that needs a second
  // page.
  const fs::path pdf = make(std::vector<JCardText>(5, card("Pornography", {"One Hundred Years"}, {})), Paper::A4);
  EXPECT_EQ(test::info(pdf, "Pages"), "2");
}

}  // namespace
}  // namespace kv::print
