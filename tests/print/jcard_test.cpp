// The J-card's drawing: the panels at their real sizes, every song on the card, text set
// smaller before it is cut, nothing over a panel's edge, the cards on a sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "print/jcard.hpp"

namespace kv::print {
namespace {

// Checks the card as draw_jcard leaves it in a Drawing, as lists of lines, texts and reports of
// what was cut, before it becomes a PDF. songs_text() makes a card's content, a test draws it with
// its top left corner at a given point, and has_text(), song_size() and expect_inside() question
// the result. Distances are in points and y grows downwards. The last test goes one level up, to
// the places on a sheet and the sheets that jcard_sheets fills.
JCardText songs_text(int a, int b, const std::string& prefix = "Song number ") {
  JCardText t{.title = "Disintegration", .artist = "The Cure", .tape = "C90",
              .noise_reduction = "Dolby B", .tape_source = "CD"};
  for (int i = 1; i <= a + b; ++i) {
    JCardSong s{std::to_string(i), prefix + std::to_string(i), "4:25"};
    (i <= a ? t.side_a : t.side_b).push_back(s);
  }
  return t;
}

// The whole text has to match: "Song number 10" does not count as "Song number 1", nor does a
// title shortened with an ellipsis.
bool has_text(const Drawing& d, const std::string& text) {
  return std::any_of(d.texts.begin(), d.texts.end(), [&](const DrawText& t) { return t.text == text; });
}

// Every text lies inside the panel it starts in, and inside the card.
void expect_inside(const Drawing& d, const JCardSize& s, double x, double y) {
  // The left edges of front, spine and flap, then the card's right edge: 100, 280, 316 and 361 for
  // a standard card at x = 100.
  const double panels[] = {x, x + s.front, x + s.front + s.spine, x + s.width()};
  for (const DrawText& t : d.texts) {
    const double w = monospaced_width(t.text, t.size, t.bold);
    if (!t.rotated) {
      // Unturned text is allowed on the front panel only. A failed ASSERT leaves this helper, not
      // the test that called it.
      ASSERT_GE(t.x, x) << t.text;
      EXPECT_LE(t.x + w, x + s.front + 1e-6) << "over the front's edge: " << t.text;
      EXPECT_GE(t.y - t.size, y - 1e-6) << t.text;
      EXPECT_LE(t.y, y + s.height + 1e-6) << "below the card: " << t.text;
    } else {
      // Turned text reaches from its x to the left by its size, so an x right on an edge belongs
      // to the panel before it. With the edges 100, 280, 316 and 361, x = 300 gives panel 1, the
      // spine.
      int panel = 0;
      while (panel < 3 && t.x > panels[panel + 1]) ++panel;
      EXPECT_GE(t.x - t.size, panels[panel] - 1e-6) << t.text;
      EXPECT_LE(t.x, panels[panel + 1] + 1e-6) << t.text;
      EXPECT_LE(t.y, y + s.height + 1e-6) << t.text;
      // Turned text starts at t.y and runs upwards, so its far end is at t.y - w.
      EXPECT_GE(t.y - w, y - 1e-6) << "past the card's top: " << t.text;
    }
    EXPECT_GE(t.size, kMinimumSize) << t.text;
  }
}

// Gives 0 for a title that is not on the card. That would pass a check for "smaller than 8", so
// compare with kMinimumSize as well.
double song_size(const Drawing& d, const std::string& title) {
  for (const DrawText& t : d.texts)
    if (t.text == title) return t.size;
  return 0;
}

TEST(JCardTest, PanelsAndFoldsAtTheirRealSizes) {
  struct Case {
    JCardSize size;
    double flap;
  } cases[] = {{standard_jcard(), 45.0}, {extended_jcard(), 108.0}};
  for (const Case& c : cases) {
    Drawing d;
    // With the corner away from 0, 0, a line drawn without the offset fails the checks below.
    draw_jcard(d, songs_text(3, 3), c.size, 100, 50);
    EXPECT_DOUBLE_EQ(c.size.height, 292.5);  // 4.0625 in
    EXPECT_DOUBLE_EQ(c.size.front, 180.0);   // 2.5 in
    EXPECT_DOUBLE_EQ(c.size.spine, 36.0);    // 0.5 in
    EXPECT_DOUBLE_EQ(c.size.flap, c.flap);
    std::vector<double> folds;
    int marks = 0;
    for (const DrawLine& l : d.lines) {
      if (l.dashed) {
        EXPECT_EQ(l.x0, l.x1);
        EXPECT_EQ(l.y0, 50);
        EXPECT_EQ(l.y1, 50 + 292.5);
        folds.push_back(l.x0);
      } else {
        ++marks;
        // Cut marks stand outside the card.
        const bool outside = l.x1 < 100 || l.x1 > 100 + c.size.width() || l.y1 < 50 || l.y1 > 342.5;
        EXPECT_TRUE(outside) << l.x0 << "," << l.y0 << " " << l.x1 << "," << l.y1;
      }
    }
    // 100 + 180 = 280 and 280 + 36 = 316; the order counts too, the front's fold before the
    // flap's.
    EXPECT_EQ(folds, (std::vector<double>{280.0, 316.0}));
    EXPECT_EQ(marks, 8);
    expect_inside(d, c.size, 100, 50);
  }
}

TEST(JCardTest, EverySongTitleAndTheSidesAreOnTheCard) {
  Drawing d;
  const JCardText t = songs_text(6, 5);
  draw_jcard(d, t, standard_jcard(), 0, 0);
  for (const auto* side : {&t.side_a, &t.side_b})
    for (const JCardSong& s : *side) EXPECT_TRUE(has_text(d, s.title)) << s.title;
  EXPECT_TRUE(has_text(d, "Side A"));
  EXPECT_TRUE(has_text(d, "Side B"));
  EXPECT_TRUE(has_text(d, "Disintegration"));
  EXPECT_TRUE(has_text(d, "Disintegration  \u2014  The Cure")) << "along the spine";
  EXPECT_TRUE(has_text(d, "C90  \u00b7  Dolby B  \u00b7  Source: CD")) << "along the flap";
  EXPECT_TRUE(d.cut.empty());
  // 8 points is the full size of a song's line; the test with thirty songs expects less.
  EXPECT_DOUBLE_EQ(song_size(d, "Song number 1"), 8.0) << "eleven songs need no shrinking";
}

TEST(JCardTest, ATitleWithoutAPlanIsOneListWithoutSideHeadings) {
  Drawing d;
  // Having no plan shows only in the data: the songs are all in side_a and side_b is empty.
  draw_jcard(d, songs_text(4, 0), standard_jcard(), 0, 0);
  EXPECT_FALSE(has_text(d, "Side A"));
  EXPECT_TRUE(has_text(d, "Song number 4"));
}

TEST(JCardTest, ThirtySongsFitBySettingThemSmaller) {
  Drawing d;
  draw_jcard(d, songs_text(15, 15), standard_jcard(), 20, 20);
  for (int i = 1; i <= 30; ++i) EXPECT_TRUE(has_text(d, "Song number " + std::to_string(i))) << i;
  const double size = song_size(d, "Song number 30");
  EXPECT_LT(size, 8.0);
  EXPECT_GE(size, kMinimumSize);
  EXPECT_TRUE(d.cut.empty()) << d.cut.front();
  expect_inside(d, standard_jcard(), 20, 20);
}

TEST(JCardTest, WhatDoesNotFitAtTheSmallestSizeIsCutAndReported) {
  Drawing d;
  draw_jcard(d, songs_text(50, 49), standard_jcard(), 0, 0);
  expect_inside(d, standard_jcard(), 0, 0);
  ASSERT_FALSE(d.cut.empty());
  EXPECT_NE(d.cut.back().find("songs left off the card of Disintegration"), std::string::npos)
      << d.cut.back();
  EXPECT_TRUE(has_text(d, "\u2026")) << "the last line says the rest is left off";
  EXPECT_TRUE(has_text(d, "Song number 1"));
  EXPECT_FALSE(has_text(d, "Song number 99"));
  // Songs are left off only after the size has come down to the minimum, so those that remain are
  // set at exactly that size.
  EXPECT_DOUBLE_EQ(song_size(d, "Song number 1"), kMinimumSize);
}

TEST(JCardTest, ALongTitleIsSetSmallerThenCutWithAnEllipsis) {
  struct Case {
    std::string title;
    bool cut;
  } cases[] = {
      {"Disintegration", false},
      {"The Very Long Title of a Live Recording", false},  // smaller, whole
      {"The Extraordinarily Long Title of a Live Recording at the Royal Albert Hall, 1989",
       true},
      {"\u6771\u4eac\u30e9\u30a4\u30d6\u9332\u97f3\u96c6\u3068\u305d\u306e\u4ed6\u306e\u6b4c\u306e"
       "\u9577\u3044\u30bf\u30a4\u30c8\u30eb\u306e\u4f8b\u3067\u3059\u3088\u306d\u3048"
       "\u6771\u4eac\u6771\u4eac",
       true},  // wide characters take two cells each
  };
  for (const Case& c : cases) {
    JCardText t = songs_text(2, 2);
    t.title = c.title;
    Drawing d;
    draw_jcard(d, t, standard_jcard(), 0, 0);
    expect_inside(d, standard_jcard(), 0, 0);
    const bool reported = std::any_of(d.cut.begin(), d.cut.end(), [](const std::string& s) {
      // rfind from position 0 can match only at the start, so this asks whether the report begins
      // with the prefix.
      return s.rfind("title cut: ", 0) == 0;
    });
    EXPECT_EQ(reported, c.cut) << c.title;
    // The spine's text joins title and artist, so it does not count as the title here; only a text
    // holding the title alone does.
    EXPECT_EQ(has_text(d, c.title), !c.cut) << c.title;
  }
}

TEST(JCardTest, CardsFillASheetAndGoOnToTheNext) {
  for (Paper paper : {Paper::A4, Paper::Letter}) {
    const PaperSize sheet = size_of(paper);
    const std::vector<Place> places = jcard_places(paper, standard_jcard());
    // Three across would need 783 points and three down 877.5, more than either paper has.
    ASSERT_EQ(places.size(), 4u) << "two across, two down";
    for (const Place& p : places) {
      EXPECT_GE(p.x, 0.25 * kInch);
      EXPECT_LE(p.x + standard_jcard().width(), sheet.width - 0.25 * kInch);
      EXPECT_GE(p.y, 0.25 * kInch);
      EXPECT_LE(p.y + standard_jcard().height, sheet.height - 0.25 * kInch);
    }
    // The places run row by row: 1 is to the right of 0, and 2 starts the row below.
    EXPECT_GE(places[1].x - places[0].x, standard_jcard().width()) << "side by side, apart";
    EXPECT_GE(places[2].y - places[0].y, standard_jcard().height);
    const std::vector<Drawing> sheets =
        jcard_sheets(std::vector<JCardText>(5, songs_text(3, 3)), paper, standard_jcard());
    ASSERT_EQ(sheets.size(), 2u);
    // Each card has two dashed folds, so two on this sheet mean one card.
    EXPECT_EQ(std::count_if(sheets[1].lines.begin(), sheets[1].lines.end(),
                            [](const DrawLine& l) { return l.dashed; }),
              2)
        << "one card on the second sheet";
  }
  // An extended card is 180 + 36 + 108 = 324 wide; two would need 648 of A4's 595 points.
  EXPECT_EQ(jcard_places(Paper::A4, extended_jcard()).size(), 2u) << "an extended card: one across";
}

}  // namespace
}  // namespace kv::print
