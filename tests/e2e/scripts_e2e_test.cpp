// Text in any script through the real program in tmux at 80x25: wide characters keep
// the columns of the list, the locator ignores case and accents, and an accent typed
// after its letter is stored as one character.
#include <gtest/gtest.h>
#include <wchar.h>

#include <clocale>
#include <string>
#include <vector>

#include "base/utf8.hpp"
#include "data/catalogue.hpp"
#include "e2e/catalogue_support.hpp"

namespace kv::e2e {
namespace {

using namespace data;

const std::string kTen = "一二三四五六七八九十";
const std::string kArtist = "中島みゆき";

// The terminal column (1 up) at which `what` starts in a line of the pane, counting a wide
// character as two; 0 when it is not there.
int column_of(const std::string& line, const std::string& what) {
  const auto at = line.find(what);
  if (at == std::string::npos) return 0;
  std::setlocale(LC_CTYPE, "C.UTF-8");
  int col = 1;
  for (std::size_t pos = 0; pos < at;) {
    const char32_t c = base::utf8::next(line, pos);
    col += std::max(wcwidth(static_cast<wchar_t>(c)), 0);
  }
  return col;
}

class Scripts : public CatalogueE2E {
 protected:
  void SetUp() override {
    CatalogueE2E::SetUp();
    ASSERT_TRUE(init());
    ASSERT_NO_FATAL_FAILURE(add_lookups({kArtist, "Artist"}));
    ASSERT_NO_FATAL_FAILURE(with_files([](data::Catalogue& cat) {
      const std::pair<std::string, std::string> titles[] = {
          {kTen + kTen + "x", kArtist}, {"a" + kTen + kTen, "Artist"}, {"Étude", kArtist},
          {"Eagle", "Artist"}, {"Zebra", "Artist"}};
      int32_t no = 0;
      for (const auto& [name, artist] : titles) {
        data::TitleRecord title;
        title.TITLE = name;
        title.TITLE_NO = ++no;
        title.ARTIST = artist;
        title.CATEGORY = "Rock";
        title.MEDIA = "CD";
        EXPECT_TRUE(cat.titles.add(title).ok()) << name;
      }
    }));
  }
  std::string line(int row) const { return t->lines().at(static_cast<std::size_t>(row - 1)); }
};

TEST_F(Scripts, WideTitlesKeepTheListsColumnsAndTheLocatorFoldsAccents) {
  start();
  ASSERT_TRUE(wait(" Quit "));
  keys({"Enter"});
  ASSERT_TRUE(wait("Find by Title:"));
  ASSERT_TRUE(wait("Zebra"));
  // Rows 9 to 13: a一二…, Eagle, Étude, Zebra, 一二…; every artist starts in column 48.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"a一", "Artist"}, {"Eagle", "Artist"}, {"Étude", kArtist}, {"Zebra", "Artist"},
      {"一二", kArtist}};
  for (int i = 0; i < 5; ++i) {
    const std::string l = line(9 + i);
    EXPECT_EQ(column_of(l, rows[i].first), 5) << l;
    EXPECT_EQ(column_of(l, rows[i].second), 48) << l;
    EXPECT_EQ(column_of(l, "║"), 1) << l;
  }
  EXPECT_EQ(column_of(line(13), kTen + kTen + " "), 5) << "20 wide characters fill the 40 cells";
  // The locator: "etu" finds Étude, which the change form then shows.
  type("etu");
  ASSERT_TRUE(wait("Find by Title:  etu"));
  keys({"Enter"});
  ASSERT_TRUE(wait("Record will be Changed"));
  EXPECT_NE(screen().find("Étude"), std::string::npos) << screen();
  EXPECT_NE(screen().find(kArtist), std::string::npos) << screen();
  keys({"Escape"});
  ASSERT_TRUE(wait("Find by Title:"));
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());
}

TEST_F(Scripts, AnAccentTypedAfterItsLetterIsStoredAsOneCharacter) {
  start();
  ASSERT_TRUE(wait(" Quit "));
  keys({"Enter"});
  ASSERT_TRUE(wait("Zebra"));
  keys({"IC"});
  ASSERT_TRUE(wait("Record will be Added"));
  type("時代 Cafe\xCC\x81");  // e and U+0301, as a decomposing keyboard sends them
  keys({"Enter"});
  type(kArtist);
  keys({"Enter"});
  type("rock");
  keys({"Enter"});
  type("CD");
  enters(7);
  ASSERT_TRUE(wait("時代 Café"));
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());
  std::vector<std::string> stored;
  ASSERT_NO_FATAL_FAILURE(with_files([&](data::Catalogue& cat) {
    data::TitleRecord title;
    title.TITLE_NO = 6;
    ASSERT_TRUE(cat.titles.get(data::TitleRecord::TITLE_NO_KEY, title).ok());
    stored = {title.TITLE.str(), title.ARTIST.str()};
  }));
  EXPECT_EQ(stored, (std::vector<std::string>{"時代 Caf\u00e9", kArtist}));
}

}  // namespace
}  // namespace kv::e2e
