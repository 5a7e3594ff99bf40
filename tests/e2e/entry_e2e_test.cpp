// Typing into the forms as a user does, through the real program in tmux at 80x25:
// lengths typed as they are said, a refused value kept where it was typed, and a rename
// made in a picker shown by the list the form was opened from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/playing_time.hpp"
#include "data/catalogue.hpp"
#include "e2e/catalogue_support.hpp"

namespace kv::e2e {
namespace {

using namespace data;

class Entry : public CatalogueE2E {
 protected:
  std::string line(int row) const { return t->lines().at(static_cast<std::size_t>(row - 1)); }
  // The artists shown on the title list's rows (columns 48 to 77, after the frame's
  // three-byte ║), without blank rows.
  std::vector<std::string> artists_shown() const {
    std::vector<std::string> out;
    for (int r = 9; r <= 21; ++r) {
      std::string a = line(r).size() > 49 ? line(r).substr(49, 30) : "";
      a = a.substr(0, a.find_last_not_of(' ') + 1);
      if (!a.empty()) out.push_back(a);
    }
    return out;
  }
  // Fills the song form after its proposed number: title, author, length, counter.
  void song_form(const std::string& song, const std::string& length) {
    keys({"Enter"});
    type(song);
    enters(2);
    type(length);
    enters(2);
  }
};

TEST_F(Entry, LengthsAreTakenAsTypedAndARefusedOneStaysWhereItWasTyped) {
  ASSERT_TRUE(init());
  ASSERT_NO_FATAL_FAILURE(add_lookups());
  start();
  ASSERT_TRUE(wait(" Quit "));
  keys({"Enter"});
  ASSERT_TRUE(wait("Record will be Added"));  // the empty list adds at once
  type("Long Player");
  keys({"Enter"});
  type("Artist");
  keys({"Enter"});
  type("Rock");
  keys({"Enter"});
  type("CD");
  enters(2);
  // 71 minutes 99 seconds is no time: it stays, and the message line says why.
  type("7199");
  keys({"Enter"});
  ASSERT_TRUE(wait("Seconds must be 00 to 59"));
  ASSERT_TRUE(wait("Length:  00:71:99"));
  // A 71-minute CD, typed as minutes and seconds; the fields after it get their keys.
  type("7157");
  keys({"Enter"});
  ASSERT_TRUE(wait("Length:  01:11:57"));
  ASSERT_TRUE(wait("Record will be Added"));
  keys({"Enter"});  // the source medium, CD as the medium
  type("1994");
  keys({"Enter"});
  type("A12");
  keys({"Enter"});
  type("Live at last");
  keys({"Enter"});
  ASSERT_TRUE(wait("Find by Title:"));
  ASSERT_TRUE(wait("Long Player"));

  keys({"F2"});
  ASSERT_TRUE(wait("Record will be Added"));  // no songs yet: the form opens
  song_form("One", "425");
  ASSERT_TRUE(wait("Total Length:  00:04:25"));
  keys({"IC"});
  ASSERT_TRUE(wait("Record will be Added"));
  song_form("Two", "4:25");
  ASSERT_TRUE(wait("Total Length:  00:08:50"));
  keys({"IC"});
  ASSERT_TRUE(wait("Record will be Added"));
  song_form("Three", "5:12");
  ASSERT_TRUE(wait("Total Length:  00:14:02"));
  // 3 minutes 75 seconds is refused; the length typed next is taken.
  keys({"IC"});
  ASSERT_TRUE(wait("Record will be Added"));
  keys({"Enter"});
  type("Four");
  enters(2);
  type("375");
  keys({"Enter"});
  ASSERT_TRUE(wait("Seconds must be 00 to 59"));
  ASSERT_TRUE(wait("Length:  03:75"));
  type("415");
  enters(2);
  ASSERT_TRUE(wait("Total Length:  00:18:17"));
  keys({"Escape"});
  ASSERT_TRUE(wait("Find by Title:"));
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());

  ASSERT_NO_FATAL_FAILURE(with_files([](Catalogue& cat) {
    TitleRecord title;
    ASSERT_TRUE(cat.titles.get(1, title).ok());
    EXPECT_EQ(title.TOTAL_LENGTH, base::time_value(1, 11, 57));
    EXPECT_EQ(title.COPYRIGHT, 1994);
    EXPECT_EQ(title.REF_NO.str(), "A12");
    EXPECT_EQ(title.COMMENT.str(), "Live at last");
    std::vector<int32_t> lengths;
    cat.songs.set(CutRecord::TITLE_NO_KEY);
    for (CutRecord song; cat.songs.next(song).ok();) lengths.push_back(song.LENGTH);
    EXPECT_EQ(lengths, (std::vector<int32_t>{425, 425, 512, 415}));
  }));
}

// An artist renamed in the picker of a title form, which is then left without saving: the
// title list shows the new name on every row, also after the bar has moved.
TEST_F(Entry, ARenameInAnAbandonedFormsPickerShowsInTheList) {
  ASSERT_TRUE(init());
  ASSERT_NO_FATAL_FAILURE(add_lookups({"Old", "Other"}));
  ASSERT_NO_FATAL_FAILURE(with_files([](Catalogue& cat) {
    for (int32_t i = 1; i <= 20; ++i) {
      TitleRecord t;
      t.TITLE_NO = i;
      t.TITLE = std::string("Title ") + (i < 10 ? "0" : "") + std::to_string(i);
      t.ARTIST = "Old";
      t.CATEGORY = "Rock";
      t.MEDIA = "CD";
      ASSERT_TRUE(cat.titles.add(t).ok());
    }
  }));
  start();
  ASSERT_TRUE(wait(" Quit "));
  keys({"Enter"});
  ASSERT_TRUE(wait("Title 01"));
  EXPECT_EQ(artists_shown(), std::vector<std::string>(13, "Old"));
  keys({"Enter"});
  ASSERT_TRUE(wait("Record will be Changed"));
  keys({"Enter"});
  type("Nobody");
  keys({"Enter"});
  ASSERT_TRUE(wait("Artists"));
  type("Ol");
  ASSERT_TRUE(wait("Find:  Ol"));
  keys({"C-j"});  // Ctrl-Enter: change the highlighted artist
  ASSERT_TRUE(wait("Record will be Changed"));
  keys({"End", "BSpace", "BSpace", "BSpace"});
  type("New");
  keys({"Enter"});
  ASSERT_TRUE(wait("20 Titles Changed"));
  type(" ");
  ASSERT_TRUE(t->wait_for("the picker again", [](const std::string& s) {
    return s.find("20 Titles Changed") == std::string::npos && s.find("Find:") != std::string::npos;
  }));
  keys({"Escape"});  // nothing picked: back in the title form
  ASSERT_TRUE(wait("Nobody"));
  keys({"C-x"});  // Ctrl-Esc: leave the form without saving
  ASSERT_TRUE(wait("Find by Title:"));
  ASSERT_TRUE(t->wait_for("the list without the form", [](const std::string& s) {
    return s.find("Record will be Changed") == std::string::npos;
  }));
  EXPECT_EQ(artists_shown(), std::vector<std::string>(13, "New")) << screen();
  for (int i = 0; i < 13; ++i) keys({"Down"});
  ASSERT_TRUE(wait("Title 14"));
  EXPECT_EQ(artists_shown(), std::vector<std::string>(13, "New")) << screen();
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());
  ASSERT_NO_FATAL_FAILURE(with_files([](Catalogue& cat) {
    cat.titles.set(TitleRecord::TITLE_KEY);
    int renamed = 0;
    for (TitleRecord t; cat.titles.next(t).ok();) renamed += t.ARTIST == "New" ? 1 : 0;
    EXPECT_EQ(renamed, 20);
  }));
}

}  // namespace
}  // namespace kv::e2e
