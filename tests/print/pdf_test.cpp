// The PDF rendering, checked with poppler's tools: text at its columns, page count and
// size, the labels' real size from the coordinates of their cut marks, a page as PNG.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "print/poppler.hpp"
#include "print/renderer.hpp"
#include "print/streams.hpp"

namespace kv::print {
namespace {

namespace fs = std::filesystem;
using test::blanks;
using test::find_word;
using test::info;
using test::padded;
using test::Word;
using test::words;

constexpr double kPitch10 = 7.2, kPitch17 = 72.0 / 17.1;

class PdfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name together keep tests that run at the same time out of each
    // other's files.
    dir_ = fs::temp_directory_path() / ("kv-pdf-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Renders the stream (written in pieces of `piece` bytes) into a file of the test's own.
  fs::path render(const std::string& stream, Layout layout, const std::string& name = "out.pdf",
                  const Codes& codes = test::kCodes, std::size_t piece = 4096) {
    // Tests that render twice pass different names, or the second file would overwrite the first.
    const fs::path path = dir_ / name;
    // Declared before the renderer, whose callback writes to it by reference, so it is destroyed
    // after it. Leaving render() flushes and closes the file, so the tools see it complete.
    std::ofstream out(path, std::ios::binary);
    std::string error;
    auto r = pdf_renderer(codes, layout, [&](std::string_view b) { return static_cast<bool>(out.write(b.data(), static_cast<std::streamsize>(b.size()))); }, error);
    // An ASSERT cannot be used in a function that returns a value, so a missing renderer is
    // reported here and the next line leaves before it is dereferenced.
    EXPECT_TRUE(r) << error;
    if (!r) return path;
    // A stream of 5000 bytes goes in as 4096 and then 904, as substr() stops at the end. piece
    // must be above 0, or the loop would not advance; an empty stream goes straight to finish().
    for (std::size_t at = 0; at < stream.size(); at += piece) r->write(std::string_view(stream).substr(at, piece));
    EXPECT_TRUE(r->finish()) << r->error();
    return path;
  }

  fs::path dir_;
};

// The lines of a text, without a form feed in front of the first.
std::vector<std::string> lines_of(const std::string& text) {
  // pdftotext ends a page with a form feed, which getline() leaves at the head of the next line.
  // "a\n\f" gives "a" and then an empty line.
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '\f') line.erase(0, 1);
    out.push_back(line);
  }
  return out;
}

// Checks exact lines on page 1, where the columns matter, and on both pages which parts of the
// report are there and which are not.
TEST_F(PdfTest, AReportPageHasItsTextAtItsColumnsAndTheSectionAfterTheBreakOnTheNextPage) {
  const fs::path pdf = render(test::report_page_stream(), {Paper::A4});
  EXPECT_EQ(info(pdf, "Pages"), "2");
  EXPECT_EQ(info(pdf, "Page size"), "595.276 x 841.89 pts (A4)");

  // The sheet starts three columns from the paper's edge.
  const std::string m = blanks(3);
  const auto page1 = lines_of(test::page_text(pdf, 1, kPitch10));
  ASSERT_GE(page1.size(), 12u);
  EXPECT_EQ(page1[0], m + blanks(14) + "Korven - Audio Collection Catalogue");
  EXPECT_EQ(page1[1], m + blanks(27) + "Report by Categories");
  EXPECT_EQ(page1[2], m + blanks(33) + "12/20/26");
  EXPECT_EQ(page1[5], m + blanks(19) + "Title                       Media     NR    Length   Ref.");
  EXPECT_EQ(page1[6], m + "-------------------------------------------- ---------- ----- --------  ----");
  EXPECT_EQ(page1[8], m + "Category:  Rock");
  EXPECT_EQ(page1[10], m + "  The Beatles");
  EXPECT_EQ(page1[11], m + "    Abbey Road                               CASSETTE   Dolby 00:47:03  A1");
  const std::string text1 = test::page_text(pdf, 1, kPitch10);
  EXPECT_NE(text1.find("Title number 47"), std::string::npos);
  EXPECT_EQ(text1.find("Total Number of Titles"), std::string::npos);

  const std::string text2 = test::page_text(pdf, 2, kPitch10);
  EXPECT_NE(text2.find("Report by Categories"), std::string::npos);
  // Five blanks before 47: two that the stream puts after the colon and three that right-align the
  // number in its field.
  EXPECT_NE(text2.find(m + "Total Number of Titles:     47"), std::string::npos);
  EXPECT_EQ(text2.find("Title number"), std::string::npos);
}

TEST_F(PdfTest, TheTextIsSelectableWithoutAnyLayoutHint) {
  const fs::path pdf = render(test::report_page_stream(), {Paper::A4});
  // No -layout and no -fixed pitch here: the phrases must come out whole, blank included, from the
  // order of the text alone.
  const std::string text = test::run("pdftotext " + test::quoted(pdf) + " -");
  EXPECT_NE(text.find("Abbey Road"), std::string::npos);
  EXPECT_NE(text.find("Report by Categories"), std::string::npos);
}

TEST_F(PdfTest, LetterPaperAndA4) {
  // Letter is 8.5 x 11 inches of 72 points, 612 x 792; A4 is 210 x 297 mm, which gives the
  // fractions. The names below show that blanks around a name are ignored and an unknown name
  // gives no paper.
  EXPECT_EQ(info(render("x\r\n", {Paper::Letter}, "letter.pdf"), "Page size"), "612 x 792 pts (letter)");
  EXPECT_EQ(info(render("x\r\n", {Paper::A4}, "a4.pdf"), "Page size"), "595.276 x 841.89 pts (A4)");
  EXPECT_EQ(paper_named(" letter "), Paper::Letter);
  EXPECT_EQ(paper_named("A4"), Paper::A4);
  EXPECT_EQ(paper_named("legal"), std::nullopt);
}

TEST_F(PdfTest, PitchLineSpacingAndBoldFollowTheCodes) {
  // The literals are split after each escape because a hex escape takes every hex digit that
  // follows: "\x0Fc" would be read as one number, not as a code and the letter c.
  const std::string stream = "\x0F" "compressed\r\n\x12" "normal\r\n\x1B" "0eight\r\nlpi\r\n\x1B" "2six\r\nlpi\r\n" +
                             std::string("\x1B" "Eheavy\x1B" "F\r\n");
  const fs::path pdf = render(stream, {Paper::A4});
  const auto all = words(pdf);
  const Word* compressed = find_word(all, "compressed");
  const Word* normal = find_word(all, "normal");
  // The pointers lead into all, which has to stay alive while they are used, and are null for a
  // word that was not found.
  ASSERT_TRUE(compressed && normal);
  // Ten letters at 17.1 per inch are about 42.1 points wide, six at 10 per inch 43.2. At the wrong
  // pitch either would be off by far more than the tolerance.
  EXPECT_NEAR(compressed->x_max - compressed->x_min, 10 * kPitch17, 0.5);
  EXPECT_NEAR(normal->x_max - normal->x_min, 6 * kPitch10, 0.5);
  const Word* eight = find_word(all, "eight");
  // "lpi" stands in the stream twice: number 0 is the line below "eight", number 1 the line below
  // "six".
  const Word* lpi8 = find_word(all, "lpi", 0);
  const Word* six = find_word(all, "six");
  const Word* lpi6 = find_word(all, "lpi", 1);
  ASSERT_TRUE(eight && lpi8 && six && lpi6);
  // The tops of two successive lines are 72 / 8 = 9 points apart at eight lines per inch and 72 /
  // 6 = 12 at six.
  EXPECT_NEAR(lpi8->y_min - eight->y_min, 9.0, 0.01);
  EXPECT_NEAR(lpi6->y_min - six->y_min, 12.0, 0.01);
  const std::string fonts = test::run("pdffonts " + test::quoted(pdf));
  EXPECT_NE(fonts.find("DejaVuSansMono-Bold"), std::string::npos) << fonts;
  // The blank after the name matters: without it the bold font's name would match as well.
  EXPECT_NE(fonts.find("DejaVuSansMono "), std::string::npos) << fonts;
}

TEST_F(PdfTest, OnlyTheSettingsCodesAreRecognised) {
  Codes changed = test::kCodes;
  changed.bold_on = "\x1B" "G";
  // The default code for bold is now unknown: it is skipped, letter and all, and nothing is bold.
  const fs::path pdf = render("\x1B" "Eplain\r\n", {Paper::A4}, "plain.pdf", changed);
  // Comparing from the first character shows that the E went with its Esc; otherwise the text
  // would begin with "Eplain".
  EXPECT_EQ(test::run("pdftotext " + test::quoted(pdf) + " -").substr(0, 6), "plain\n");
  EXPECT_EQ(test::run("pdffonts " + test::quoted(pdf)).find("Bold"), std::string::npos);
  const fs::path bold = render("\x1B" "Gbold\r\n", {Paper::A4}, "bold.pdf", changed);
  EXPECT_NE(test::run("pdffonts " + test::quoted(bold)).find("DejaVuSansMono-Bold"), std::string::npos);
}

TEST_F(PdfTest, OverprintedPartsOfALineMerge) {
  // The second pass starts again at the left edge, and its 11 blanks must pass over "Category:"
  // without erasing it. The word fills columns 0 to 8 and Rock starts at 11, hence the two blanks
  // between them in the result.
  const std::string line = test::padded("Category:", 79) + "\r" + blanks(11) + test::padded("Rock     NR:  Dbx", 68) + "\r\n\r";
  const fs::path pdf = render(line, {Paper::A4});
  EXPECT_EQ(lines_of(test::page_text(pdf, 1, kPitch10))[0], blanks(3) + "Category:  Rock     NR:  Dbx");
}

TEST_F(PdfTest, SmallLabelsAreOneInchHighAndAsWideAsTheirLineWithCutMarks) {
  const fs::path pdf = render(test::small_labels_stream(3), {Paper::Letter, true, 8});
  EXPECT_EQ(info(pdf, "Pages"), "1");
  const auto boxes = test::cut_boxes(pdf, 1);
  ASSERT_EQ(boxes.size(), 3u);
  for (const auto& b : boxes) {
    EXPECT_NEAR(b.h, 72.0, 0.05);            // 8 lines at 8 lines per inch
    EXPECT_NEAR(b.w, 79 * kPitch17, 0.05);  // a label line of 79 compressed columns
  }
  // In reading order, one below the other, with room for the marks between them.
  EXPECT_LT(boxes[0].y + boxes[0].h, boxes[1].y);
  EXPECT_LT(boxes[1].y + boxes[1].h, boxes[2].y);
  // Each label's text inside its own box, the category line merged.
  const auto all = words(pdf);
  for (int i = 0; i < 3; ++i) {
    // The number is the last word of each label's title, so it tells the labels apart. "A1" in the
    // reference is a word of its own and does not match "1".
    const Word* w = find_word(all, std::to_string(i + 1));
    ASSERT_TRUE(w) << i;
    EXPECT_GT(w->y_min, boxes[static_cast<std::size_t>(i)].y);
    EXPECT_LT(w->y_max, boxes[static_cast<std::size_t>(i)].y + boxes[static_cast<std::size_t>(i)].h);
  }
  const std::string text = test::page_text(pdf, 1, kPitch17);
  EXPECT_NE(text.find("  Category:  Rock     NR:  Dbx"), std::string::npos) << text;
  EXPECT_NE(text.find("  Abbey Road 2"), std::string::npos) << text;
}

TEST_F(PdfTest, LargeLabelsAreFourInchesHighTwoToASheet) {
  // 60 songs on labels of 32 lines: 24, 24 and 12 songs, three labels on two sheets. (On
  // Letter paper, whose size in points is whole, the SVG of a page keeps the PDF's units.)
  const fs::path pdf = render(test::large_label_stream(60, 32), {Paper::Letter, true, 32});
  EXPECT_EQ(info(pdf, "Pages"), "2");
  const auto first = test::cut_boxes(pdf, 1);
  const auto second = test::cut_boxes(pdf, 2);
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 1u);
  for (const auto& b : {first[0], first[1], second[0]}) {
    EXPECT_NEAR(b.h, 288.0, 0.05);
    EXPECT_NEAR(b.w, 79 * kPitch17, 0.05);
  }
  const std::string page1 = test::page_text(pdf, 1, kPitch17);
  EXPECT_NE(page1.find("  No Song Title                               Ln    Cn"), std::string::npos) << page1;
  // The line is printed in four passes. The 5 of 03:25 stands in column 50, where the last pass
  // has a blank, so the length survives only if blanks do not erase.
  EXPECT_NE(page1.find("  1  Song 1                                   03:25 100"), std::string::npos) << page1;
  EXPECT_NE(page1.find("Song 48 "), std::string::npos);
  EXPECT_EQ(page1.find("Song 49 "), std::string::npos);
  const std::string page2 = test::page_text(pdf, 2, kPitch17);
  EXPECT_NE(page2.find("Abbey Road"), std::string::npos) << "the title block again";
  EXPECT_NE(page2.find("  60 Song 60"), std::string::npos) << page2;
}

TEST_F(PdfTest, APageRendersAsAnImage) {
  const fs::path pdf = render(test::report_page_stream(), {Paper::Letter});
  // Without extension, because pdftoppm adds .png itself.
  const fs::path png = dir_ / "page";
  test::run("pdftoppm -png -r 36 -f 1 -l 1 -singlefile " + test::quoted(pdf) + " " + test::quoted(png));
  std::ifstream in(dir_ / "page.png", std::ios::binary);
  // A PNG begins with an 8-byte signature, then the length and type of its first chunk, then width
  // and height at offsets 16 and 20, four bytes each, high byte first.
  std::string head(24, '\0');
  in.read(head.data(), 24);
  ASSERT_TRUE(in) << "no image";
  EXPECT_EQ(head.substr(0, 8), "\x89PNG\r\n\x1A\n");
  // The image is the sheet: 8.5 x 11 inches at 36 dots per inch.
  auto be32 = [&](std::size_t at) {
    return (static_cast<unsigned char>(head[at]) << 24) | (static_cast<unsigned char>(head[at + 1]) << 16) |
           (static_cast<unsigned char>(head[at + 2]) << 8) | static_cast<unsigned char>(head[at + 3]);
  };
  // 8.5 x 36 = 306 and 11 x 36 = 396.
  EXPECT_EQ(be32(16), 306u);
  EXPECT_EQ(be32(20), 396u);
}

// Every script a title may hold, each in the report's grid: the text from column 4, and
// "end" at column 30 after it, the wide characters counted two columns as on the screen.
struct Script {
  const char* name;
  std::string text;
  int columns;  // as the screen counts them
  std::vector<std::string> read;  // the text as pdftotext reads it, when not as typed
};
const Script kScripts[] = {
    {"Japanese", "日本語のうた", 12},
    {"Chinese", "中文歌曲", 8},
    {"Korean", "한국노래", 8},
    {"Greek", "Ελληνικά", 8},
    {"Cyrillic", "Русский", 7},
    {"Arabic", "مرحبا", 5},
    // No precomposed form for any of the three (as in Spinal Tap's n with diaeresis).
    {"marks", "q\xCC\x83" "n\xCC\x88" "x\xCC\x8C", 3},
    // A wide glyph is centred in its columns: the room before it reads as a word's end.
    {"mixed", "Café東京", 8, {"Café", "東京"}},
};

std::string script_lines(const std::string& on, const std::string& off) {
  std::string s = "\r";
  for (const Script& sc : kScripts)
    s += blanks(4) + on + sc.text + off + blanks(static_cast<std::size_t>(26 - sc.columns)) + "end\r\n";
  return s;
}

TEST_F(PdfTest, EveryScriptPrintsInItsColumnsWithTheFontsThatHaveIt) {
  for (const bool bold : {false, true}) {
    SCOPED_TRACE(bold ? "bold" : "regular");
    const fs::path pdf = render(script_lines(bold ? "\x1B" "E" : "", bold ? "\x1B" "F" : ""), {Paper::A4},
                                bold ? "bold.pdf" : "regular.pdf");
    const std::string text = test::run("pdftotext " + test::quoted(pdf) + " -");
    const auto all = words(pdf);
    int line = 0;
    for (const Script& sc : kScripts) {
      SCOPED_TRACE(sc.name);
      for (const std::string& w : sc.read.empty() ? std::vector<std::string>{sc.text} : sc.read)
        EXPECT_NE(text.find(w), std::string::npos) << w << " not in\n" << text;
      const Word* end = find_word(all, "end", line++);
      ASSERT_TRUE(end);
      EXPECT_NEAR(end->x_min, (3 + 30) * kPitch10, 0.01) << "the grid after the text stays where it is";
      // The text's ink on the line of its "end": inside its columns, centred in them.
      const double middle = (end->y_min + end->y_max) / 2;
      double left = 1e9, right = -1e9;
      for (const Word& w : all) {
        if (&w == end || std::abs((w.y_min + w.y_max) / 2 - middle) > 3) continue;
        left = std::min(left, w.x_min);
        right = std::max(right, w.x_max);
      }
      const double from = (3 + 4) * kPitch10, to = from + sc.columns * kPitch10;
      EXPECT_GE(left, from - 0.5);
      EXPECT_LE(right, to + 0.5);
      EXPECT_NEAR((left + right) / 2, (from + to) / 2, 1.0);
    }
    const std::string fonts = test::run("pdffonts " + test::quoted(pdf));
    EXPECT_NE(fonts.find(bold ? "NotoSansCJK" : "NotoSansCJK"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find(bold ? "-Bold" : "-Regular"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find(bold ? "DejaVuSansMono-Bold" : "DejaVuSansMono "), std::string::npos) << fonts;
    // Every font is embedded (the column "emb" of each line says yes).
    std::istringstream rows(fonts);
    std::string row;
    std::getline(rows, row);
    std::getline(rows, row);
    int count = 0;
    for (; std::getline(rows, row); ++count) EXPECT_NE(row.find(" yes "), std::string::npos) << row;
    EXPECT_GE(count, 2);
  }
}

TEST_F(PdfTest, ARightToLeftTextReadsInItsOrderAndOverprintingStillMerges) {
  // Two Arabic words with a blank between them, each in its own columns; a title
  // overprinted on its blanks, as the labels print their category line.
  const std::string arabic = "مرحبا بالعالم";
  const std::string stream = "\r" + arabic + "\r\n" + padded("Category:", 30) + "\r" + blanks(11) + "日本\r\n";
  const fs::path pdf = render(stream, {Paper::A4});
  const std::string text = test::run("pdftotext " + test::quoted(pdf) + " -");
  EXPECT_NE(text.find("مرحبا"), std::string::npos) << text;
  EXPECT_NE(text.find("بالعالم"), std::string::npos) << text;
  EXPECT_NE(text.find("Category: 日本"), std::string::npos) << text;
  const auto all = words(pdf);
  const Word* category = find_word(all, "Category:");
  const Word* japan = find_word(all, "日本");
  ASSERT_TRUE(category && japan);
  EXPECT_NEAR(japan->x_min, category->x_min + 11 * kPitch10 + 1.2, 0.5) << "centred in columns 11 to 14";
}

TEST_F(PdfTest, ThePdfCarriesItsTitleAndItsCreator) {
  Layout layout{Paper::A4};
  layout.title = "Report by Categories – 日本";
  const fs::path pdf = render("x\r\n", layout);
  EXPECT_EQ(info(pdf, "Title"), "Report by Categories – 日本");
  EXPECT_EQ(info(pdf, "Creator"), "korven");
  EXPECT_EQ(info(render("x\r\n", {Paper::A4}, "untitled.pdf"), "Title"), "");
}

TEST_F(PdfTest, AnOutputThatRefusesMakesFinishFail) {
  std::string error;
  int calls = 0;
  // The callback refuses the very first piece. write() returns nothing that is looked at here; the
  // failure has to show in finish() and error().
  auto r = pdf_renderer(test::kCodes, {Paper::A4}, [&](std::string_view) { ++calls; return false; }, error);
  ASSERT_TRUE(r) << error;
  r->write(test::report_page_stream());
  EXPECT_FALSE(r->finish());
  EXPECT_FALSE(r->error().empty());
  EXPECT_EQ(calls, 1) << "nothing more is written after a refusal";
}

}  // namespace
}  // namespace kv::print
