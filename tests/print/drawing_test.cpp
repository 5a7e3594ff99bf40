// The drawing a J-card is made of, checked with poppler's tools: lines at their real size
// (cut solid, fold dashed), text in its box (aligned, narrowed to fit, turned for a spine),
// every script with its fallback font, sheets and title.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "print/drawing.hpp"
#include "print/poppler.hpp"

namespace kv::print {
namespace {

namespace fs = std::filesystem;
using test::find_word;
using test::Word;

struct Stroked {
  double x1, y1, x2, y2;
  bool dashed;
};

// The straight lines stroked on the page (pdftocairo's SVG: one "M x y L x y" path each, a
// rectangle as a closed path of four), in points from the page's top left.
std::vector<Stroked> strokes(const fs::path& pdf, int page) {
  const fs::path svg = fs::path(pdf).replace_extension(".svg");
  test::run("pdftocairo -svg -f " + std::to_string(page) + " -l " + std::to_string(page) + " " + test::quoted(pdf) +
            " " + test::quoted(svg));
  std::ifstream in(svg);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  static const std::regex path(R"re(<path style="fill:none;([^"]*)" d="([^"]*)")re");
  std::vector<Stroked> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), path); it != std::sregex_iterator(); ++it) {
    const bool dashed = (*it)[1].str().find("stroke-dasharray") != std::string::npos;
    std::istringstream d((*it)[2].str());
    std::vector<std::array<double, 2>> points;
    for (std::string op; d >> op;) {
      if (op == "Z") break;
      double x, y;
      d >> x >> y;
      points.push_back({x, y});
    }
    for (std::size_t k = 0; k + 1 < points.size(); ++k)
      out.push_back({points[k][0], points[k][1], points[k + 1][0], points[k + 1][1], dashed});
    if ((*it)[2].str().find('Z') != std::string::npos && points.size() > 2)
      out.push_back({points.back()[0], points.back()[1], points[0][0], points[0][1], dashed});
  }
  return out;
}

bool has_stroke(const std::vector<Stroked>& all, double x1, double y1, double x2, double y2, bool dashed) {
  for (const Stroked& s : all)
    if (s.dashed == dashed && std::abs(s.x1 - x1) < 0.05 && std::abs(s.y1 - y1) < 0.05 &&
        std::abs(s.x2 - x2) < 0.05 && std::abs(s.y2 - y2) < 0.05)
      return true;
  return false;
}

class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kv-drawing-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    out_.open(dir_ / "card.pdf", std::ios::binary);
    std::string error;
    drawing_ = pdf_drawing(Paper::Letter, "J-card: 千のナイフ", [this](std::string_view b) {
      return static_cast<bool>(out_.write(b.data(), static_cast<std::streamsize>(b.size())));
    }, error);
    ASSERT_TRUE(drawing_) << error;
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path finished() {
    EXPECT_TRUE(drawing_->finish()) << drawing_->error();
    out_.close();
    return dir_ / "card.pdf";
  }

  fs::path dir_;
  std::ofstream out_;
  std::unique_ptr<Drawing> drawing_;
};

TEST_F(DrawingTest, CutAndFoldLinesAtTheirRealSize) {
  // A J-card's outline, 4 x 4 inches, its spine folded 0.5 inch from the top.
  drawing_->rectangle(Stroke::Cut, {0.5, 0.5, 4.0, 4.0});
  drawing_->line(Stroke::Fold, 0.5, 1.0, 4.5, 1.0);
  const fs::path pdf = finished();
  EXPECT_EQ(test::info(pdf, "Page size"), "612 x 792 pts (letter)");
  const auto all = strokes(pdf, 1);
  EXPECT_TRUE(has_stroke(all, 36, 36, 324, 36, false)) << "the cut line along the top";
  EXPECT_TRUE(has_stroke(all, 324, 324, 36, 324, false)) << "along the bottom";
  EXPECT_TRUE(has_stroke(all, 36, 72, 324, 72, true)) << "the fold, dashed";
  EXPECT_FALSE(has_stroke(all, 36, 72, 324, 72, false));
}

TEST_F(DrawingTest, TextSitsInItsBoxAlignedNarrowedAndTurned) {
  const Box left{0.5, 0.5, 3.0, 0.5}, centre{0.5, 1.0, 3.0, 0.5}, right{0.5, 1.5, 3.0, 0.5};
  drawing_->text(left, "Abbey", {.size = 12, .align = Align::Left});
  drawing_->text(centre, "Road", {.size = 12, .align = Align::Centre});
  drawing_->text(right, "Beatles", {.size = 12, .bold = true, .align = Align::Right});
  // Too wide for one inch at 24 points: narrowed into it.
  const Box narrow{0.5, 2.0, 1.0, 0.5};
  drawing_->text(narrow, "Supercalifragilistic", {.size = 24});
  // A spine: a box tall and thin, the text reading bottom to top.
  const Box spine{5.0, 0.5, 0.5, 4.0};
  drawing_->text(spine, "Spine", {.size = 14, .quarter_turns = 1});
  // Two lines, the second below the first.
  drawing_->text({0.5, 3.0, 3.0, 1.0}, "One\nTwo", {.size = 12});
  const fs::path pdf = finished();
  const auto all = test::words(pdf);
  const auto in = [](const Word* w, const Box& b) {
    return w && w->x_min >= b.x * 72 - 0.5 && w->x_max <= (b.x + b.width) * 72 + 0.5 && w->y_min >= b.y * 72 - 0.5 &&
           w->y_max <= (b.y + b.height) * 72 + 0.5;
  };
  const Word* abbey = find_word(all, "Abbey");
  const Word* road = find_word(all, "Road");
  const Word* beatles = find_word(all, "Beatles");
  ASSERT_TRUE(abbey && road && beatles);
  EXPECT_TRUE(in(abbey, left));
  EXPECT_NEAR(abbey->x_min, 36, 1.5);
  EXPECT_TRUE(in(road, centre));
  EXPECT_NEAR((road->x_min + road->x_max) / 2, 36 + 108, 1.0);
  EXPECT_TRUE(in(beatles, right));
  EXPECT_NEAR(beatles->x_max, 36 + 216, 1.5);
  const Word* wide = find_word(all, "Supercalifragilistic");
  ASSERT_TRUE(wide);
  EXPECT_TRUE(in(wide, narrow)) << wide->x_min << ".." << wide->x_max;
  EXPECT_GT(wide->x_max - wide->x_min, 70) << "narrowed to the box, not shrunk past it";
  const Word* up = find_word(all, "Spine");
  ASSERT_TRUE(up);
  EXPECT_TRUE(in(up, spine)) << up->x_min << "," << up->y_min << " " << up->x_max << "," << up->y_max;
  EXPECT_GT(up->y_max - up->y_min, up->x_max - up->x_min) << "turned: taller than wide";
  const Word* one = find_word(all, "One");
  const Word* two = find_word(all, "Two");
  ASSERT_TRUE(one && two);
  EXPECT_NEAR(one->x_min, two->x_min, 0.5);
  EXPECT_GT(two->y_min, one->y_max - 1);
}

TEST_F(DrawingTest, EveryScriptWithItsFontsOnItsSheetWithTheTitle) {
  drawing_->text({0.5, 0.5, 4.0, 0.5}, "千のナイフ", {.size = 12});
  drawing_->next_sheet();
  drawing_->text({0.5, 0.5, 4.0, 0.5}, "Ελληνικά Русский 한국노래 q\xCC\x83", {.size = 12});
  // (pdftotext reads DejaVu Sans's joined Arabic letters as words of their own: the glyphs
  // are right, its reading is not. In the monospaced family it reads them as one word.)
  drawing_->text({0.5, 1.0, 4.0, 0.5}, "مرحبا", {.size = 12, .mono = true});
  const fs::path pdf = finished();
  EXPECT_EQ(test::info(pdf, "Pages"), "2");
  EXPECT_EQ(test::info(pdf, "Title"), "J-card: 千のナイフ");
  const std::string first = test::run("pdftotext -f 1 -l 1 " + test::quoted(pdf) + " -");
  EXPECT_NE(first.find("千のナイフ"), std::string::npos) << first;
  const std::string second = test::run("pdftotext -f 2 -l 2 " + test::quoted(pdf) + " -");
  for (const char* w : {"Ελληνικά", "Русский", "한국노래", "q\xCC\x83", "مرحبا"})
    EXPECT_NE(second.find(w), std::string::npos) << w << " not in " << second;
  const std::string fonts = test::run("pdffonts " + test::quoted(pdf));
  EXPECT_NE(fonts.find("NotoSansCJK"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("DejaVuSans"), std::string::npos) << fonts;
}

}  // namespace
}  // namespace kv::print
