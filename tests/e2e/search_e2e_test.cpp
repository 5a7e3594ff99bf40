// Find Anything through the real program in tmux at 80x25, and korven-find beside it: a
// query typed letter by letter narrows the list, field, phrase, range and exclusion
// queries give their titles, and a title changed, deleted or imported is found (or no
// longer found) at once.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "data/catalogue.hpp"
#include "e2e/catalogue_support.hpp"
#include "e2e/process.hpp"

namespace kv::e2e {
namespace {

using namespace data;
using Titles = std::vector<std::string>;

// Drives the search screen, korven-find and the import against one small catalogue of five titles.
// Each test calls init() and then fixture(), which writes the records directly, before anything
// searches them. On the screen, open_search() leads from the main menu to the query field, and
// wait_titles() waits until the typed query and the rows read from the pane both match. The
// command-line test compares exit status and output instead. What a query should give follows from
// the artists, years, lengths and songs in fixture(), so a change there changes the expected
// lists.
class SearchE2E : public CatalogueE2E {
 protected:
  // A small collection: titles, songs, years and playing times.
  void fixture() {
    ASSERT_NO_FATAL_FAILURE(add_lookups({"Rolling Stones", "Miles Davis", "Neil Young"}));
    ASSERT_NO_FATAL_FAILURE(with_files([](Catalogue& cat) {
      struct T {
        int32_t no;
        const char* title;
        const char* artist;
        int16_t year;
        int minutes;
        std::vector<const char*> songs;
      };
      // The values overlap on purpose: sugar occurs in songs of titles 1 and 5, blue in both the
      // title and a song of title 4, and only title 5 is longer than an hour.
      const T all[] = {
          {1, "Sticky Fingers", "Rolling Stones", 1971, 46, {"Brown Sugar", "Wild Horses"}},
          {2, "Goats Head Soup", "Rolling Stones", 1973, 46, {"Angie"}},
          {3, "Get Yer Ya-Ya's Out!", "Rolling Stones", 1970, 47, {"Jumpin' Jack Flash"}},
          {4, "Kind of Blue", "Miles Davis", 1959, 45, {"So What", "Blue in Green"}},
          {5, "Live Rust", "Neil Young", 1979, 62, {"Sugar Mountain"}},
      };
      for (const T& t : all) {
        TitleRecord r;
        r.TITLE_NO = t.no;
        r.TITLE = t.title;
        r.ARTIST = t.artist;
        r.CATEGORY = "Rock";
        r.MEDIA = "CD";
        r.COPYRIGHT = t.year;
        // A minute counts 6000, so the unit is a hundredth of a second, with one added: 45 minutes
        // are stored as 270001, which korven-find must print as 00:45:00.
        r.TOTAL_LENGTH = t.minutes * 6000 + 1;
        ASSERT_TRUE(cat.titles.add(r).ok());
        int n = 0;
        for (const char* s : t.songs) {
          CutRecord c;
          c.TITLE_NO = t.no;
          // Songs are numbered from 1 within their title, which is why the screen is expected to
          // show Wild Horses as song 2 of Sticky Fingers.
          c.CUT_NO = static_cast<uint8_t>(++n);
          c.SONG_TITLE = s;
          ASSERT_TRUE(cat.songs.add(c).ok());
        }
      }
    }));
  }

  // From the main menu into Find Anything (the last item of "More").
  [[nodiscard]] ::testing::AssertionResult open_search() {
    keys({"F6"});
    // The menu must be open before the next keys are sent, or they would act on the main menu.
    if (auto r = wait(" Find Anything "); !r) return r;
    // Up from the first item wraps round to the last one.
    keys({"Up", "Enter"});
    return wait("Find:");
  }

  // The titles on the list rows, top to bottom.
  static Titles rows(const std::string& screen) {
    Titles out;
    std::vector<std::string> lines;
    std::string line;
    // The line feed added at the end makes the loop store the last line too when the screen does
    // not end in one.
    for (char c : screen + "\n") {
      if (c == '\n') {
        lines.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    // Rows count from 1, so the list is rows 9 to 19, and the second condition keeps a short
    // screen from being read past its end.
    for (int r = 9; r < 20 && r <= static_cast<int>(lines.size()); ++r) {
      const std::string& l = lines[static_cast<std::size_t>(r - 1)];
      // "║" (three bytes) and three blanks before the title's column
      if (l.size() < 46) continue;
      // Positions are bytes: 3 for the frame and 3 blanks make 6, and 6 + 40 is the 46 tested
      // above. A title with characters of several bytes would be cut short here.
      std::string t = l.substr(6, 40);
      while (!t.empty() && t.back() == ' ') t.pop_back();
      if (!t.empty()) out.push_back(t);
    }
    return out;
  }
  // Waits until the query shows as typed and the list holds exactly the titles.
  [[nodiscard]] ::testing::AssertionResult wait_titles(const std::string& query, const Titles& want) {
    std::string what = "the query \"" + query + "\" with titles:";
    for (const auto& w : want) what += " \"" + w + "\"";
    // An empty list alone proves nothing, as it also shows before a search has run. When no titles
    // are wanted, the message that none was found must therefore be on the screen as well.
    return t->wait_for(what, [&](const std::string& s) {
      return s.find("Find:  " + query) != std::string::npos && rows(s) == want &&
             (!want.empty() || s.find("No title found") != std::string::npos);
    });
  }
  // Backspace over what was typed.
  void erase(const std::string& typed) {
    // Sends one Backspace for each byte, so the typed text must be plain ASCII. Blanks at its end
    // count too.
    for (std::size_t i = 0; i < typed.size(); ++i) keys({"BSpace"});
  }
};

TEST_F(SearchE2E, AQueryTypedLetterByLetterNarrowsTheList) {
  ASSERT_TRUE(init());
  ASSERT_NO_FATAL_FAILURE(fixture());
  start();
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(open_search());
  const Titles stones{"Get Yer Ya-Ya's Out!", "Goats Head Soup", "Sticky Fingers"};
  type("s");
  // Every title matches through some word that begins with s, such as So What for Kind of Blue and
  // Sugar Mountain for Live Rust. With st, Live Rust drops out: the letters stand only inside
  // Rust.
  ASSERT_TRUE(wait_titles("s", {"Get Yer Ya-Ya's Out!", "Goats Head Soup", "Kind of Blue",
                                "Live Rust", "Sticky Fingers"}));
  type("t");
  ASSERT_TRUE(wait_titles("st", stones));
  type("ones w");
  ASSERT_TRUE(wait_titles("stones w", {"Sticky Fingers"}));
  EXPECT_NE(screen().find("Song 2: Wild Horses"), std::string::npos) << screen();
  // Removes only the w, so the query goes from "stones w" over "stones " to "stones an" and the
  // list has to widen again before it narrows to Angie.
  keys({"BSpace"});
  type("an");
  ASSERT_TRUE(wait_titles("stones an", {"Goats Head Soup"}));
  EXPECT_NE(screen().find("Song 1: Angie"), std::string::npos) << screen();
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());
}

TEST_F(SearchE2E, FieldPhraseRangeAndExclusionQueriesGiveTheirTitles) {
  ASSERT_TRUE(init());
  ASSERT_NO_FATAL_FAILURE(fixture());
  start();
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(open_search());
  const struct {
    const char* query;
    Titles titles;
  } cases[] = {
      {"artist:davis ", {"Kind of Blue"}},
      {"title:blue ", {"Kind of Blue"}},
      {"song:blue ", {"Kind of Blue"}},
      {"\"wild horses\" ", {"Sticky Fingers"}},
      {"\"horses wild\" ", {}},
      {"year:1970..1975 ", {"Get Yer Ya-Ya's Out!", "Goats Head Soup", "Sticky Fingers"}},
      {"length:>60:00 ", {"Live Rust"}},
      {"sugar -stones ", {"Live Rust"}},
      {"stones -year:1971 ", {"Get Yer Ya-Ya's Out!", "Goats Head Soup"}},
  };
  // All cases share one search screen. Each waits for the list to be empty after erasing, so rows
  // left from one query cannot be taken for the result of the next.
  for (const auto& c : cases) {
    type(c.query);
    ASSERT_TRUE(wait_titles(c.query, c.titles));
    erase(c.query);
    ASSERT_TRUE(t->wait_for("an empty query", [](const std::string& s) { return rows(s).empty(); }));
  }
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());
}

TEST_F(SearchE2E, ATitleChangedOrDeletedIsFoundOrNoLongerFoundAtOnce) {
  ASSERT_TRUE(init());
  ASSERT_NO_FATAL_FAILURE(fixture());
  start();
  ASSERT_TRUE(wait(" Quit "));
  // Changed through the search screen's own title form: a word added to the title.
  ASSERT_TRUE(open_search());
  type("angie");
  ASSERT_TRUE(wait_titles("angie", {"Goats Head Soup"}));
  keys({"Enter"});
  ASSERT_TRUE(wait("Record will be Changed"));
  keys({"End"});
  type(" Deluxe");
  keys({"C-j"});
  // The query is still angie, a song of this title, so the list must show the new name without
  // anything being typed again.
  ASSERT_TRUE(wait_titles("angie", {"Goats Head Soup Deluxe"}));
  erase("angie");
  type("deluxe");
  ASSERT_TRUE(wait_titles("deluxe", {"Goats Head Soup Deluxe"}));
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  // Deleted from the title list.
  keys({"Enter"});
  ASSERT_TRUE(wait("Find by Title:"));
  type("goats");
  ASSERT_TRUE(wait("Goats Head Soup Deluxe"));
  keys({"DC"});  // Del on the title found
  ASSERT_TRUE(wait("Press Enter to Delete"));
  keys({"C-j"});
  // Both conditions are needed: the title is also missing from a screen that does not show the
  // list at all.
  ASSERT_TRUE(t->wait_for("the title list without the title", [](const std::string& s) {
    return s.find("Find by Title:") != std::string::npos && s.find("Goats Head") == std::string::npos;
  }));
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(open_search());
  type("deluxe");
  // Looks for the word from the changed title first and for its song afterwards, since either
  // could be left behind by the deletion.
  ASSERT_TRUE(wait_titles("deluxe", {}));
  erase("deluxe");
  type("angie");
  ASSERT_TRUE(wait_titles("angie", {})) << "its songs went with it";
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());
}

TEST_F(SearchE2E, KorvenFindPrintsTheTitlesOfAQueryAndTellsNoneByItsStatus) {
  ASSERT_TRUE(init());
  ASSERT_NO_FATAL_FAILURE(fixture());
  const std::string find = KORVEN_FIND_BIN;
  const std::string d = dir.string();
  // Status 0 means that titles were found and 1 that none were. With none, the plain format prints
  // nothing while JSON still prints an empty array. The double dash lets a query begin with an
  // exclusion, which would otherwise stand where an option is expected; the three exclusions there
  // cover all artists of the fixture.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;
  } cases[] = {
      {{"stones", "-year:1971"}, 0, "Get Yer Ya-Ya's Out!\tRolling Stones\tCD\nGoats Head Soup\tRolling Stones\tCD\n"},
      {{"--format=csv", "title:blue"}, 0,
       "title_no,title,artist,category,medium,year,length,ref_no\r\n4,Kind of Blue,Miles Davis,Rock,CD,1959,00:45:00,\r\n"},
      {{"-f", "json", "length:>60:00"}, 0,
       "[\n  {\n    \"title_no\": 5,\n    \"title\": \"Live Rust\",\n    \"artist\": \"Neil Young\",\n"
       "    \"category\": \"Rock\",\n    \"medium\": \"CD\",\n    \"year\": 1979,\n"
       "    \"length\": \"01:02:00\",\n    \"ref_no\": \"\"\n  }\n]\n"},
      {{"nothing"}, 1, ""},
      {{"--", "-stones", "-davis", "-young"}, 1, ""},
      {{"-f", "json", "nothing"}, 1, "[]\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv{find, "--dir", d};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const Finished f = run_program(argv);
    EXPECT_EQ(f.status, c.status) << c.args.back() << ": " << f.err;
    EXPECT_EQ(f.out, c.out) << c.args.back();
  }
  // Errors: status 2, a message with its control characters escaped.
  const Finished bad = run_program({find, "--dir", d, "year:19\x1b[31m"});
  // The escape byte must come out as the four characters \x1B, so that a query echoed in the
  // message cannot change the terminal's colours.
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, "korven-find: Not a year or range: 19\\x1B[31m\n");
  EXPECT_EQ(run_program({find, "--dir", d}).status, 2) << "no query";
  // The folder does not exist, which must give the status of an error and not the 1 of a search
  // without result.
  EXPECT_EQ(run_program({find, "--dir", (dir / "none").string(), "x"}).status, 2);
  // korven running holds the catalogue: a copy is searched, and korven goes on.
  start();
  ASSERT_TRUE(wait(" Quit "));
  const Finished held = run_program({find, "--dir", d, "angie"});
  EXPECT_EQ(held.status, 0) << held.err;
  EXPECT_EQ(held.out, "Goats Head Soup\tRolling Stones\tCD\n");
  ASSERT_TRUE(quit());
}

TEST_F(SearchE2E, ATitleImportedIsFoundAtOnce) {
  ASSERT_TRUE(init());
  ASSERT_NO_FATAL_FAILURE(fixture());
  {
    // The inner block closes the stream, and so writes the whole file out, before the import reads
    // it.
    std::ofstream csv(dir / "more.csv", std::ios::binary);
    csv << "title,artist,category,media,song_title,author\r\n"
           "Exile on Main St.,Rolling Stones,Rock,CD,Tumbling Dice,Jagger\r\n";
  }
  const Finished imported =
      run_program({KORVEN_IMPORT_BIN, "--dir", dir.string(), (dir / "more.csv").string()});
  ASSERT_EQ(imported.status, 0) << imported.err << imported.out;
  start();
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(open_search());
  // The word occurs only in the imported song, so finding the title shows that its songs were
  // taken into the search as well.
  type("tumbling");
  ASSERT_TRUE(wait_titles("tumbling", {"Exile on Main St."}));
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());
}

}  // namespace
}  // namespace kv::e2e
