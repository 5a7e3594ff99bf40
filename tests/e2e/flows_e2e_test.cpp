// What a user does with the catalogue, through the real program in tmux at 80x25.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "data/catalogue.hpp"
#include "e2e/catalogue_support.hpp"

namespace kv::e2e {
namespace {

using namespace data;

class Flows : public CatalogueE2E {
 protected:
  void lookups() { add_lookups(); }
  // Fills a new title's form: title, artist, category and medium, then Enter to the end.
  void title_form(const std::string& title) {
    type(title);
    keys({"Enter"});
    type("Artist");
    keys({"Enter"});
    type("Rock");
    keys({"Enter"});
    type("CD");
    enters(7);
  }
  // Fills the song form after its proposed number: title, author, length, counter.
  void song_form(const std::string& song, const std::string& length) {
    keys({"Enter"});
    type(song);
    enters(2);
    type(length);
    enters(2);
  }
  std::vector<std::string> stored_titles() {
    std::vector<std::string> out;
    with_files([&](Catalogue& cat) {
      cat.titles.set(TitleRecord::TITLE_KEY);
      for (TitleRecord title; cat.titles.next(title).ok();) out.push_back(title.TITLE.str());
    });
    return out;
  }
  std::string line(int row) const { return t->lines().at(static_cast<std::size_t>(row - 1)); }
};

TEST_F(Flows, AddFindChangeAndDeleteTitlesSurviveARestart) {
  ASSERT_TRUE(init());
  ASSERT_NO_FATAL_FAILURE(lookups());
  start();
  ASSERT_TRUE(wait(" Quit "));
  keys({"Enter"});
  ASSERT_TRUE(wait("Record will be Added"));  // the empty list adds at once
  title_form("Charlie");
  ASSERT_TRUE(wait("Find by Title:"));
  keys({"IC"});
  ASSERT_TRUE(wait("Record will be Added"));
  title_form("Alpha");
  ASSERT_TRUE(wait("Alpha"));
  keys({"IC"});
  ASSERT_TRUE(wait("Record will be Added"));
  title_form("Bravo");
  ASSERT_TRUE(wait("Bravo"));

  // Find Bravo with the locator and change its title.
  type("br");
  ASSERT_TRUE(wait("Find by Title:  br"));
  keys({"Enter"});
  ASSERT_TRUE(wait("Record will be Changed"));
  keys({"Home"});
  type("Big ");
  enters(10);
  ASSERT_TRUE(wait("Big Bravo"));

  // Delete the first title, Alpha.
  keys({"C-PageUp", "DC"});
  ASSERT_TRUE(wait("Press Enter to Delete"));
  EXPECT_NE(screen().find("Alpha"), std::string::npos);
  keys({"Enter"});
  ASSERT_TRUE(t->wait_for("the title list without Alpha", [](const std::string& s) {
    return s.find("Find by Title:") != std::string::npos && s.find("Alpha") == std::string::npos;
  }));
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());

  start();
  ASSERT_TRUE(wait(" Quit "));
  keys({"Enter"});
  ASSERT_TRUE(wait("Big Bravo"));
  EXPECT_NE(line(9).find("Big Bravo"), std::string::npos) << screen();
  EXPECT_NE(line(10).find("Charlie"), std::string::npos) << screen();
  EXPECT_EQ(screen().find("Alpha"), std::string::npos);
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());
  EXPECT_EQ(stored_titles(), (std::vector<std::string>{"Big Bravo", "Charlie"}));
}

TEST_F(Flows, SongsAddedWithF2KeepTheirTotalAfterARestart) {
  ASSERT_TRUE(init());
  ASSERT_NO_FATAL_FAILURE(lookups());
  ASSERT_NO_FATAL_FAILURE(add_title(1, "Album"));
  start();
  ASSERT_TRUE(wait(" Quit "));
  keys({"Enter"});
  ASSERT_TRUE(wait("Album"));
  keys({"F2"});
  ASSERT_TRUE(wait("Record will be Added"));  // no songs yet: the form opens
  song_form("First Song", "0345");
  ASSERT_TRUE(wait("Total Length:  00:03:45"));
  keys({"IC"});
  ASSERT_TRUE(wait("Record will be Added"));
  song_form("Second Song", "0415");
  ASSERT_TRUE(wait("Total Length:  00:08:00"));
  keys({"Escape"});
  ASSERT_TRUE(wait("Find by Title:"));
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());

  start();
  ASSERT_TRUE(wait(" Quit "));
  keys({"Enter"});
  ASSERT_TRUE(wait("Album"));
  keys({"F2"});
  ASSERT_TRUE(wait("Total Length:  00:08:00"));
  EXPECT_NE(screen().find(" 1   First Song"), std::string::npos) << screen();
  EXPECT_NE(screen().find(" 2   Second Song"), std::string::npos) << screen();
  EXPECT_NE(screen().find("00:04:15"), std::string::npos);
  keys({"Escape"});
  ASSERT_TRUE(wait("Find by Title:"));
  keys({"C-x"});  // Ctrl-Esc leaves the title list at once, back to the main menu
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());
}

TEST_F(Flows, ANewUserBuildsACatalogueFromNothing) {
  ASSERT_TRUE(init());
  start();
  ASSERT_TRUE(wait(" Quit "));
  keys({"Enter"});
  ASSERT_TRUE(wait("Record will be Added"));
  type("My Album");
  keys({"Enter"});
  // Each lookup table is empty: its picker opens its form at once; the new entry is then
  // chosen with Enter.
  const std::pair<const char*, const char*> tables[] = {
      {"New Artist", "Artists"}, {"Jazz", "Categories"}, {"Tape", "Media"}};
  for (const auto& table : tables) {
    const char* const value = table.first;  // named, not bound: the lambdas below take them
    const char* const heading = table.second;
    type(value);
    keys({"Enter"});
    ASSERT_TRUE(t->wait_for(std::string("the form of ") + heading, [&](const std::string& s) {
      return s.find(heading) != std::string::npos && s.find("Record will be Added") != std::string::npos;
    })) << value;
    type(value);
    keys({"Enter"});
    ASSERT_TRUE(t->wait_for(std::string("the picker with ") + value, [&](const std::string& s) {
      return s.find("Find:") != std::string::npos && s.find(value) != std::string::npos;
    }));
    keys({"Enter"});
    ASSERT_TRUE(wait("Titles"));
  }
  // A tape is not its own source: the source medium must be picked as well.
  enters(3);  // noise reduction, length, and the blank source medium
  ASSERT_TRUE(wait("Find:"));
  keys({"Enter"});  // picks Tape, the only medium
  ASSERT_TRUE(wait("Titles"));
  enters(3);
  ASSERT_TRUE(wait("Find by Title:"));
  ASSERT_TRUE(wait("My Album"));

  keys({"F2"});
  ASSERT_TRUE(wait("Record will be Added"));
  song_form("Blue in Green", "0537");
  ASSERT_TRUE(wait("Total Length:  00:05:37"));
  keys({"IC"});
  ASSERT_TRUE(wait("Record will be Added"));
  song_form("So What", "0922");
  ASSERT_TRUE(wait("Total Length:  00:14:59"));
  keys({"Escape"});
  ASSERT_TRUE(wait("Find by Title:"));
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));

  // Find the title by one of its songs.
  keys({"Down", "Down", "Enter"});
  ASSERT_TRUE(wait("Find by Song Title"));
  type("so what");
  keys({"Enter"});
  ASSERT_TRUE(wait("My Album"));
  EXPECT_NE(screen().find("New Artist"), std::string::npos);
  EXPECT_NE(screen().find("Press any key to continue."), std::string::npos);
  keys({"Enter"});
  ASSERT_TRUE(wait(" Quit "));

  // Try to delete the artist from its picker: it is in use.
  keys({"Up", "Up", "Enter"});
  ASSERT_TRUE(wait("My Album"));
  keys({"Enter"});
  ASSERT_TRUE(wait("Record will be Changed"));
  keys({"Enter", "End"});
  type("x");
  keys({"Enter"});
  ASSERT_TRUE(wait("Artists"));
  keys({"DC"});
  ASSERT_TRUE(wait("Cannot DELETE; Record in Use"));
  keys({"Enter"});
  ASSERT_TRUE(t->wait_for("the artists without the message", [](const std::string& s) {
    return s.find("Artists") != std::string::npos && s.find("Cannot DELETE") == std::string::npos;
  }));
  keys({"Escape"});
  ASSERT_TRUE(wait("Record will be Changed"));
  keys({"C-x"});  // leave the form without saving
  ASSERT_TRUE(wait("Find by Title:"));
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());

  ASSERT_NO_FATAL_FAILURE(with_files([](Catalogue& cat) {
    ArtistRecord artist;
    artist.ARTIST = "New Artist";
    EXPECT_TRUE(cat.artists.get(ArtistRecord::ARTIST_KEY, artist).ok())
        << "the artist in use was not deleted";
    TitleRecord title;
    title.TITLE_NO = 1;
    ASSERT_TRUE(cat.titles.get(TitleRecord::TITLE_NO_KEY, title).ok());
    EXPECT_EQ(title.ARTIST.str(), "New Artist") << "the form was left without saving";
    EXPECT_EQ(title.MEDIA.str(), "Tape");
    EXPECT_EQ(cat.songs.records(), 2);
  }));
}

// Change a title, open its songs with F2, add one, come back and save: the title as typed
// is on disk, with both songs.
TEST_F(Flows, TitleTypedBeforeTheSongListIsSaved) {
  ASSERT_TRUE(init());
  ASSERT_NO_FATAL_FAILURE(lookups());
  ASSERT_NO_FATAL_FAILURE(with_files([](Catalogue& cat) {
    TitleRecord title;
    title.TITLE = "Album";
    title.TITLE_NO = 1;
    title.ARTIST = "Artist";
    title.CATEGORY = "Rock";
    title.MEDIA = "CD";
    EXPECT_TRUE(cat.titles.add(title).ok());
    CutRecord song;
    song.TITLE_NO = 1;
    song.CUT_NO = 1;
    song.SONG_TITLE = "First Song";
    EXPECT_TRUE(cat.songs.add(song).ok());
  }));
  start();
  ASSERT_TRUE(wait(" Quit "));
  keys({"Enter"});
  ASSERT_TRUE(wait("Album"));
  keys({"Enter"});
  ASSERT_TRUE(wait("Record will be Changed"));
  keys({"End", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace"});
  type("Renamed Album");
  keys({"F2"});
  ASSERT_TRUE(wait("Total Length:"));
  EXPECT_NE(screen().find("Renamed Album"), std::string::npos) << "the list shows the typed title";
  keys({"IC"});
  ASSERT_TRUE(wait("Record will be Added"));
  song_form("Second Song", "0200");
  ASSERT_TRUE(wait(" 2   Second Song"));
  keys({"Escape"});
  ASSERT_TRUE(wait("Record will be Changed"));
  EXPECT_NE(screen().find("Renamed Album"), std::string::npos) << screen();
  enters(10);
  ASSERT_TRUE(wait("Find by Title:"));
  ASSERT_TRUE(wait("Renamed Album"));
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());
  EXPECT_EQ(stored_titles(), std::vector<std::string>{"Renamed Album"});
  ASSERT_NO_FATAL_FAILURE(with_files([](Catalogue& cat) { EXPECT_EQ(cat.songs.records(), 2); }));
}

// Type a title and an artist that is not in the table; in the picker try to delete an
// artist in use (refused), leave the picker, fix the artist and save: the typed title and
// the fixed artist are on disk.
TEST_F(Flows, ValuesTypedBeforeAnAbandonedPickerAreSaved) {
  ASSERT_TRUE(init());
  ASSERT_NO_FATAL_FAILURE(lookups());
  ASSERT_NO_FATAL_FAILURE(add_title(1, "Album"));
  start();
  ASSERT_TRUE(wait(" Quit "));
  keys({"Enter"});
  ASSERT_TRUE(wait("Album"));
  keys({"Enter"});
  ASSERT_TRUE(wait("Record will be Changed"));
  keys({"End", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace"});
  type("Renamed Album");
  keys({"Enter", "End", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace"});
  type("Nobody");
  keys({"Enter"});
  ASSERT_TRUE(wait("Artists"));
  keys({"DC"});
  ASSERT_TRUE(wait("Cannot DELETE; Record in Use"));
  keys({"Enter"});
  ASSERT_TRUE(t->wait_for("the artists without the message", [](const std::string& s) {
    return s.find("Artists") != std::string::npos && s.find("Cannot DELETE") == std::string::npos;
  }));
  keys({"Escape"});
  ASSERT_TRUE(t->wait_for("the form without the artists", [](const std::string& s) {
    return s.find("Record will be Changed") != std::string::npos &&
           s.find("Artists") == std::string::npos;
  }));
  EXPECT_NE(screen().find("Renamed Album"), std::string::npos) << screen();
  EXPECT_NE(screen().find("Nobody"), std::string::npos) << screen();
  keys({"End", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace"});
  type("Artist");
  enters(9);
  ASSERT_TRUE(wait("Find by Title:"));
  ASSERT_TRUE(wait("Renamed Album"));
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());
  EXPECT_EQ(stored_titles(), std::vector<std::string>{"Renamed Album"});
  ASSERT_NO_FATAL_FAILURE(with_files([](Catalogue& cat) {
    TitleRecord title;
    title.TITLE_NO = 1;
    ASSERT_TRUE(cat.titles.get(TitleRecord::TITLE_NO_KEY, title).ok());
    EXPECT_EQ(title.ARTIST.str(), "Artist");
    EXPECT_EQ(cat.artists.records(), 1) << "the artist in use was not deleted";
  }));
}

// Every field edits alike: the first key typed on arrival replaces the value (also on
// going back to a field), Home and End edit in place, Ins switches to overwrite and back,
// and the cursor's shape shows the mode (a steady block, then a steady underline again).
TEST_F(Flows, EditingFeelsTheSameInEveryField) {
  ASSERT_TRUE(init());
  ASSERT_NO_FATAL_FAILURE(lookups());
  ASSERT_NO_FATAL_FAILURE(with_files([](Catalogue& cat) {
    MediaRecord medium;
    medium.MEDIA = "CASSETTE";
    EXPECT_TRUE(cat.media.add(medium).ok());
    TitleRecord title;
    title.TITLE = "Album";
    title.TITLE_NO = 1;
    title.ARTIST = "Artist";
    title.CATEGORY = "Rock";
    title.MEDIA = "CD";
    title.TAPE_SOURCE = "CD";
    EXPECT_TRUE(cat.titles.add(title).ok());
  }));
  const std::string output = (dir / "terminal.out").string();
  start(output);
  const auto written = [&] {
    std::ifstream in(output, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), {}};
  };
  const auto wait_written = [&](const std::string& bytes, std::size_t after) {
    for (int i = 0; i < 500; ++i) {
      const std::string w = written();
      if (w.find(bytes, after) != std::string::npos) return w.find(bytes, after);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::string::npos;
  };
  ASSERT_TRUE(wait(" Quit "));
  keys({"Enter"});
  ASSERT_TRUE(wait("Album"));
  keys({"Enter"});
  ASSERT_TRUE(wait("Record will be Changed"));
  keys({"IC"});
  const std::size_t block = wait_written("\x1b[2 q", 0);
  ASSERT_NE(block, std::string::npos) << "the cursor becomes a block";
  keys({"Home"});
  type("E");
  ASSERT_TRUE(wait("Elbum"));
  keys({"IC"});
  ASSERT_NE(wait_written("\x1b[4 q", block), std::string::npos) << "and an underline again";
  keys({"End"});
  type("s");
  ASSERT_TRUE(wait("Elbums"));
  keys({"Enter", "Up"});
  type("Blue Train");
  ASSERT_TRUE(wait("Blue Train "));
  EXPECT_EQ(screen().find("Blue TrainElbums"), std::string::npos) << screen();
  enters(3);
  type("CASSETTE");
  ASSERT_TRUE(wait("CASSETTE"));
  enters(7);
  ASSERT_TRUE(wait("Find by Title:"));
  ASSERT_TRUE(wait("Blue Train"));
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());
  ASSERT_NO_FATAL_FAILURE(with_files([](Catalogue& cat) {
    TitleRecord title;
    title.TITLE_NO = 1;
    ASSERT_TRUE(cat.titles.get(TitleRecord::TITLE_NO_KEY, title).ok());
    EXPECT_EQ(title.TITLE.str(), "Blue Train");
    EXPECT_EQ(title.MEDIA.str(), "CASSETTE");
    EXPECT_EQ(title.TAPE_SOURCE.str(), "CD") << "a tape keeps its source medium";
  }));
}

}  // namespace
}  // namespace kv::e2e
