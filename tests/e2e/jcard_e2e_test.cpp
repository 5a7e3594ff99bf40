// A J-card through the real program in tmux at 80x25: F6 in the title list, J-Card, a PDF
// file named in the device window; its songs and panels found in the PDF.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data/catalogue.hpp"
#include "e2e/catalogue_support.hpp"
#include "print/poppler.hpp"

namespace kv::e2e {
namespace {

using namespace data;
namespace fs = std::filesystem;

class JCardE2E : public CatalogueE2E {};

TEST_F(JCardE2E, TheCardOfATitleIsAPdfWithItsSongsOnTheFrontPanel) {
  ASSERT_TRUE(init());
  ASSERT_NO_FATAL_FAILURE(add_lookups());
  ASSERT_NO_FATAL_FAILURE(add_title(1, "Disintegration"));
  ASSERT_NO_FATAL_FAILURE(with_files([](Catalogue& cat) {
    int n = 0;
    for (const char* song : {"Plainsong", "Pictures", "Closedown", "Lovesong"}) {
      CutRecord s;
      s.TITLE_NO = 1;
      s.CUT_NO = static_cast<uint8_t>(++n);
      s.SONG_TITLE = song;
      s.LENGTH = 500;
      ASSERT_TRUE(cat.songs.add(s).ok());
    }
  }));
  start();
  ASSERT_TRUE(wait(" Quit "));
  keys({"Enter"});
  ASSERT_TRUE(wait("F6 - More"));
  keys({"F6"});
  ASSERT_TRUE(wait(" J-Card "));
  keys({"Up", "Up", "Enter"});  // the last item but one
  ASSERT_TRUE(wait("Output Report to:"));
  keys({"Right", "Right", "Enter"});
  ASSERT_TRUE(wait("Enter file name:"));
  type("card.pdf");
  keys({"Enter"});
  ASSERT_TRUE(wait("F6 - More"));
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());

  const fs::path pdf = dir / "card.pdf";
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(print::test::info(pdf, "Title"), "J-Card: Disintegration");
  // Words and their boxes; the front panel is the card's first 2.5 in (180 pt), the
  // spine the next 0.5 in.
  const std::vector<print::test::Word> words = print::test::words(pdf);
  double card_left = 1e9;
  struct Box {
    double x0, x1;
  };
  std::map<std::string, std::vector<Box>> boxes;
  for (const print::test::Word& w : words) {
    boxes[w.text].push_back({w.x_min, w.x_max});
    card_left = std::min(card_left, w.x_min);
  }
  for (const char* song : {"Plainsong", "Pictures", "Closedown", "Lovesong"}) {
    ASSERT_EQ(boxes.count(song), 1u) << song << " not on the card";
    EXPECT_LT(boxes[song][0].x1, card_left + 180.0) << song << " past the front panel";
  }
  ASSERT_EQ(boxes["Disintegration"].size(), 2u) << "on the front and along the spine";
  const Box spine = boxes["Disintegration"][1];
  EXPECT_GT(spine.x0, card_left + 170.0);
  EXPECT_LT(spine.x1, card_left + 230.0);
}

}  // namespace
}  // namespace kv::e2e
