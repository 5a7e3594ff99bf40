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
  init();
  lookups();
  start();
  ASSERT_TRUE(wait(" Quit ")) << screen();
  keys({"Enter"});
  ASSERT_TRUE(wait("Record will be Added")) << screen();  // the empty list adds at once
  title_form("Charlie");
  ASSERT_TRUE(wait("Find by Title:")) << screen();
  keys({"IC"});
  ASSERT_TRUE(wait("Record will be Added")) << screen();
  title_form("Alpha");
  ASSERT_TRUE(wait("Alpha")) << screen();
  keys({"IC"});
  ASSERT_TRUE(wait("Record will be Added")) << screen();
  title_form("Bravo");
  ASSERT_TRUE(wait("Bravo")) << screen();

  // Find Bravo with the locator and change its title.
  type("br");
  ASSERT_TRUE(t->wait_for([](const std::string& s) { return s.find("Find by Title:  br") != std::string::npos; }))
      << screen();
  keys({"Enter"});
  ASSERT_TRUE(wait("Record will be Changed")) << screen();
  keys({"Home"});
  type("Big ");
  enters(10);
  ASSERT_TRUE(wait("Big Bravo")) << screen();

  // Delete the first title, Alpha.
  keys({"C-PageUp", "DC"});
  ASSERT_TRUE(wait("Press Enter to Delete")) << screen();
  EXPECT_NE(screen().find("Alpha"), std::string::npos);
  keys({"Enter"});
  ASSERT_TRUE(t->wait_for([](const std::string& s) {
    return s.find("Find by Title:") != std::string::npos && s.find("Alpha") == std::string::npos;
  })) << screen();
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit ")) << screen();
  quit();

  start();
  ASSERT_TRUE(wait(" Quit ")) << screen();
  keys({"Enter"});
  ASSERT_TRUE(wait("Big Bravo")) << screen();
  EXPECT_NE(line(9).find("Big Bravo"), std::string::npos) << screen();
  EXPECT_NE(line(10).find("Charlie"), std::string::npos) << screen();
  EXPECT_EQ(screen().find("Alpha"), std::string::npos);
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit ")) << screen();
  quit();
  EXPECT_EQ(stored_titles(), (std::vector<std::string>{"Big Bravo", "Charlie"}));
}

TEST_F(Flows, SongsAddedWithF2KeepTheirTotalAfterARestart) {
  init();
  lookups();
  with_files([](Catalogue& cat) {
    TitleRecord title;
    title.TITLE = "Album";
    title.TITLE_NO = 1;
    title.ARTIST = "Artist";
    title.CATEGORY = "Rock";
    title.MEDIA = "CD";
    EXPECT_TRUE(cat.titles.add(title).ok());
  });
  start();
  ASSERT_TRUE(wait(" Quit ")) << screen();
  keys({"Enter"});
  ASSERT_TRUE(wait("Album")) << screen();
  keys({"F2"});
  ASSERT_TRUE(wait("Record will be Added")) << screen();  // no songs yet: the form opens
  song_form("First Song", "0345");
  ASSERT_TRUE(wait("Total Length:  00:03:45")) << screen();
  keys({"IC"});
  ASSERT_TRUE(wait("Record will be Added")) << screen();
  song_form("Second Song", "0415");
  ASSERT_TRUE(wait("Total Length:  00:08:00")) << screen();
  keys({"Escape"});
  ASSERT_TRUE(wait("Find by Title:")) << screen();
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit ")) << screen();
  quit();

  start();
  ASSERT_TRUE(wait(" Quit ")) << screen();
  keys({"Enter"});
  ASSERT_TRUE(wait("Album")) << screen();
  keys({"F2"});
  ASSERT_TRUE(wait("Total Length:  00:08:00")) << screen();
  EXPECT_NE(screen().find(" 1   First Song"), std::string::npos) << screen();
  EXPECT_NE(screen().find(" 2   Second Song"), std::string::npos) << screen();
  EXPECT_NE(screen().find("00:04:15"), std::string::npos);
  keys({"Escape"});
  ASSERT_TRUE(wait("Find by Title:")) << screen();
  keys({"C-x"});  // Ctrl-Esc leaves the title list at once, back to the main menu
  ASSERT_TRUE(wait(" Quit ")) << screen();
  quit();
}

TEST_F(Flows, ANewUserBuildsACatalogueFromNothing) {
  init();
  start();
  ASSERT_TRUE(wait(" Quit ")) << screen();
  keys({"Enter"});
  ASSERT_TRUE(wait("Record will be Added")) << screen();
  type("My Album");
  keys({"Enter"});
  // Each lookup table is empty: its picker opens its form at once; the new entry is then
  // chosen with Enter.
  const std::pair<const char*, const char*> tables[] = {
      {"New Artist", "Artists"}, {"Jazz", "Categories"}, {"Tape", "Media"}};
  for (const auto& table : tables) {
    const char* value = table.first;  // named variables: lambdas below capture them
    const char* heading = table.second;
    type(value);
    keys({"Enter"});
    ASSERT_TRUE(t->wait_for([heading = heading](const std::string& s) {
      return s.find(heading) != std::string::npos && s.find("Record will be Added") != std::string::npos;
    })) << value << "\n" << screen();
    type(value);
    keys({"Enter"});
    ASSERT_TRUE(t->wait_for([value = value](const std::string& s) {
      return s.find("Find:") != std::string::npos && s.find(value) != std::string::npos;
    })) << screen();
    keys({"Enter"});
    ASSERT_TRUE(wait("Titles")) << screen();
  }
  // A tape is not its own source: the source medium must be picked as well.
  enters(3);  // noise reduction, length, and the blank source medium
  ASSERT_TRUE(wait("Find:")) << screen();
  keys({"Enter"});  // picks Tape, the only medium
  ASSERT_TRUE(wait("Titles")) << screen();
  enters(3);
  ASSERT_TRUE(wait("Find by Title:")) << screen();
  ASSERT_TRUE(wait("My Album")) << screen();

  keys({"F2"});
  ASSERT_TRUE(wait("Record will be Added")) << screen();
  song_form("Blue in Green", "0537");
  ASSERT_TRUE(wait("Total Length:  00:05:37")) << screen();
  keys({"IC"});
  ASSERT_TRUE(wait("Record will be Added")) << screen();
  song_form("So What", "0922");
  ASSERT_TRUE(wait("Total Length:  00:14:59")) << screen();
  keys({"Escape"});
  ASSERT_TRUE(wait("Find by Title:")) << screen();
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit ")) << screen();

  // Find the title by one of its songs.
  keys({"Down", "Down", "Enter"});
  ASSERT_TRUE(wait("Find by Song Title")) << screen();
  type("so what");
  keys({"Enter"});
  ASSERT_TRUE(wait("My Album")) << screen();
  EXPECT_NE(screen().find("New Artist"), std::string::npos);
  EXPECT_NE(screen().find("Press any key to continue."), std::string::npos);
  keys({"Enter"});
  ASSERT_TRUE(wait(" Quit ")) << screen();

  // Try to delete the artist from its picker: it is in use.
  keys({"Up", "Up", "Enter"});
  ASSERT_TRUE(wait("My Album")) << screen();
  keys({"Enter"});
  ASSERT_TRUE(wait("Record will be Changed")) << screen();
  keys({"Enter", "End"});
  type("x");
  keys({"Enter"});
  ASSERT_TRUE(wait("Artists")) << screen();
  keys({"DC"});
  ASSERT_TRUE(wait("Cannot DELETE; Record in Use")) << screen();
  keys({"Enter"});
  ASSERT_TRUE(t->wait_for([](const std::string& s) {
    return s.find("Artists") != std::string::npos && s.find("Cannot DELETE") == std::string::npos;
  })) << screen();
  keys({"Escape"});
  ASSERT_TRUE(wait("Record will be Changed")) << screen();
  keys({"C-x"});  // leave the form without saving
  ASSERT_TRUE(wait("Find by Title:")) << screen();
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit ")) << screen();
  quit();

  with_files([](Catalogue& cat) {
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
  });
}

// Change a title, open its songs with F2, add one, come back and save: the title as typed
// is on disk, with both songs.
TEST_F(Flows, TitleTypedBeforeTheSongListIsSaved) {
  init();
  lookups();
  with_files([](Catalogue& cat) {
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
  });
  start();
  ASSERT_TRUE(wait(" Quit ")) << screen();
  keys({"Enter"});
  ASSERT_TRUE(wait("Album")) << screen();
  keys({"Enter"});
  ASSERT_TRUE(wait("Record will be Changed")) << screen();
  keys({"End", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace"});
  type("Renamed Album");
  keys({"F2"});
  ASSERT_TRUE(wait("Total Length:")) << screen();
  EXPECT_NE(screen().find("Renamed Album"), std::string::npos) << "the list shows the typed title";
  keys({"IC"});
  ASSERT_TRUE(wait("Record will be Added")) << screen();
  song_form("Second Song", "0200");
  ASSERT_TRUE(wait(" 2   Second Song")) << screen();
  keys({"Escape"});
  ASSERT_TRUE(wait("Record will be Changed")) << screen();
  EXPECT_NE(screen().find("Renamed Album"), std::string::npos) << screen();
  enters(10);
  ASSERT_TRUE(wait("Find by Title:")) << screen();
  ASSERT_TRUE(wait("Renamed Album")) << screen();
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit ")) << screen();
  quit();
  EXPECT_EQ(stored_titles(), std::vector<std::string>{"Renamed Album"});
  with_files([](Catalogue& cat) { EXPECT_EQ(cat.songs.records(), 2); });
}

// Type a title and an artist that is not in the table; in the picker try to delete an
// artist in use (refused), leave the picker, fix the artist and save: the typed title and
// the fixed artist are on disk.
TEST_F(Flows, ValuesTypedBeforeAnAbandonedPickerAreSaved) {
  init();
  lookups();
  with_files([](Catalogue& cat) {
    TitleRecord title;
    title.TITLE = "Album";
    title.TITLE_NO = 1;
    title.ARTIST = "Artist";
    title.CATEGORY = "Rock";
    title.MEDIA = "CD";
    EXPECT_TRUE(cat.titles.add(title).ok());
  });
  start();
  ASSERT_TRUE(wait(" Quit ")) << screen();
  keys({"Enter"});
  ASSERT_TRUE(wait("Album")) << screen();
  keys({"Enter"});
  ASSERT_TRUE(wait("Record will be Changed")) << screen();
  keys({"End", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace"});
  type("Renamed Album");
  keys({"Enter", "End", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace"});
  type("Nobody");
  keys({"Enter"});
  ASSERT_TRUE(wait("Artists")) << screen();
  keys({"DC"});
  ASSERT_TRUE(wait("Cannot DELETE; Record in Use")) << screen();
  keys({"Enter"});
  ASSERT_TRUE(t->wait_for([](const std::string& s) {
    return s.find("Artists") != std::string::npos && s.find("Cannot DELETE") == std::string::npos;
  })) << screen();
  keys({"Escape"});
  ASSERT_TRUE(t->wait_for([](const std::string& s) {
    return s.find("Record will be Changed") != std::string::npos &&
           s.find("Artists") == std::string::npos;
  })) << screen();
  EXPECT_NE(screen().find("Renamed Album"), std::string::npos) << screen();
  EXPECT_NE(screen().find("Nobody"), std::string::npos) << screen();
  keys({"End", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace"});
  type("Artist");
  enters(9);
  ASSERT_TRUE(wait("Find by Title:")) << screen();
  ASSERT_TRUE(wait("Renamed Album")) << screen();
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit ")) << screen();
  quit();
  EXPECT_EQ(stored_titles(), std::vector<std::string>{"Renamed Album"});
  with_files([](Catalogue& cat) {
    TitleRecord title;
    title.TITLE_NO = 1;
    ASSERT_TRUE(cat.titles.get(TitleRecord::TITLE_NO_KEY, title).ok());
    EXPECT_EQ(title.ARTIST.str(), "Artist");
    EXPECT_EQ(cat.artists.records(), 1) << "the artist in use was not deleted";
  });
}

// Every field edits alike: the first key typed on arrival replaces the value (also on
// going back to a field), Home and End edit in place, Ins switches to overwrite and back,
// and the cursor's shape shows the mode (a steady block, then a steady underline again).
TEST_F(Flows, EditingFeelsTheSameInEveryField) {
  init();
  lookups();
  with_files([](Catalogue& cat) {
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
  });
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
  ASSERT_TRUE(wait(" Quit ")) << screen();
  keys({"Enter"});
  ASSERT_TRUE(wait("Album")) << screen();
  keys({"Enter"});
  ASSERT_TRUE(wait("Record will be Changed")) << screen();
  keys({"IC"});
  const std::size_t block = wait_written("\x1b[2 q", 0);
  ASSERT_NE(block, std::string::npos) << "the cursor becomes a block";
  keys({"Home"});
  type("E");
  ASSERT_TRUE(wait("Elbum")) << screen();
  keys({"IC"});
  ASSERT_NE(wait_written("\x1b[4 q", block), std::string::npos) << "and an underline again";
  keys({"End"});
  type("s");
  ASSERT_TRUE(wait("Elbums")) << screen();
  keys({"Enter", "Up"});
  type("Blue Train");
  ASSERT_TRUE(wait("Blue Train ")) << screen();
  EXPECT_EQ(screen().find("Blue TrainElbums"), std::string::npos) << screen();
  enters(3);
  type("CASSETTE");
  ASSERT_TRUE(wait("CASSETTE")) << screen();
  enters(7);
  ASSERT_TRUE(wait("Find by Title:")) << screen();
  ASSERT_TRUE(wait("Blue Train")) << screen();
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit ")) << screen();
  quit();
  with_files([](Catalogue& cat) {
    TitleRecord title;
    title.TITLE_NO = 1;
    ASSERT_TRUE(cat.titles.get(TitleRecord::TITLE_NO_KEY, title).ok());
    EXPECT_EQ(title.TITLE.str(), "Blue Train");
    EXPECT_EQ(title.MEDIA.str(), "CASSETTE");
    EXPECT_EQ(title.TAPE_SOURCE.str(), "CD") << "a tape keeps its source medium";
  });
}

}  // namespace
}  // namespace kv::e2e
