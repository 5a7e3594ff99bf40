// Stored text that tries to drive the terminal: escape sequences, C0 and C1 controls,
// bidi and zero-width marks, bytes that are not UTF-8 and strings as long as their fields
// take, in every text field of every file. The real program shows them on every screen
// and on the screen report; every byte it writes to the terminal is recorded, and none
// of those sequences is among them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/catalogue.hpp"
#include "e2e/catalogue_support.hpp"

namespace kv::e2e {
namespace {

using namespace data;

// Each piece stands between two markers, so that its bytes in a row can be looked for.
const std::vector<std::string> kPieces = {
    "\x1b]0;PWNED\x07",      // sets the terminal's title
    "\x1b[2J",               // erases the screen
    "\x1b[31mRED",           // colours
    "\x1b" "c",              // resets the terminal
    "\x9b" "31m",            // a C1 CSI as a raw byte
    "\xc2\x9b" "32m",        // U+009B CSI as UTF-8
    "\xc2\x85",              // U+0085 next line
    "\xe2\x80\xae" "evil",   // right-to-left override
    "\xe2\x80\x8b",          // zero-width space
    "\xe2\x81\xa6",          // left-to-right isolate
    "\xef\xbb\xbf",          // zero-width no-break space
    "\xff\xfe",              // not UTF-8
    "\xc0\xaf",              // an overlong '/'
    "a\bb", "c\rd", "e\nf", "g\th", "i\fj", "k\x07l", "m\x7fn", "o\x0ep",
};

std::string marked(const std::string& piece) { return "\xc2\xab" + piece + "\xc2\xbb"; }  // «piece»

// Code points that the program never writes of its own.
const std::vector<std::string> kNeverWritten = {
    "\xe2\x80\xae", "\xe2\x80\x8b", "\xe2\x81\xa6", "\xef\xbb\xbf", "\xc2\x9b", "\xc2\x85",
    "PWNED\x07",
};

bool valid_utf8(const std::string& s, std::size_t& bad) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size() || (n == 2 && c < 0xC2)) {
      bad = i;
      return false;
    }
    for (std::size_t j = 1; j < n; ++j) {
      if ((static_cast<unsigned char>(s[i + j]) & 0xC0) != 0x80) {
        bad = i;
        return false;
      }
    }
    i += n;
  }
  return true;
}

class Injection : public CatalogueE2E {
 protected:
  void fill() {
    ASSERT_NO_FATAL_FAILURE(with_files([](Catalogue& cat) {
      SettingsRecord settings;
      ASSERT_TRUE(cat.settings_file.get(1, settings).ok());
      settings.HEADING = marked(kPieces[0]) + marked(kPieces[4]);
      ASSERT_TRUE(cat.settings_file.put(1, settings).ok());
      int32_t no = 0;
      for (const std::string& piece : kPieces) {
        const std::string m = marked(piece);
        ArtistRecord artist;
        artist.ARTIST = m + std::to_string(no);
        EXPECT_TRUE(cat.artists.add(artist).ok()) << no;
        CategoryRecord category;
        category.CATEGORY = m + std::to_string(no);
        EXPECT_TRUE(cat.categories.add(category).ok()) << no;
        MediaRecord medium;
        medium.MEDIA = m.substr(0, 8) + std::to_string(no % 10);
        EXPECT_TRUE(cat.media.add(medium).ok()) << no;
        TitleRecord title;
        title.TITLE_NO = ++no;
        title.TITLE = m + " title";
        title.ARTIST = m + " artist";
        title.CATEGORY = m;
        title.MEDIA = no % 2 ? "CASSETTE" : m;
        title.REF_NO = m;
        title.COMMENT = m + " comment " + m;
        EXPECT_TRUE(cat.titles.add(title).ok()) << no;
        for (int s = 1; s <= 2; ++s) {
          CutRecord song;
          song.TITLE_NO = no;
          song.CUT_NO = static_cast<uint8_t>(s);
          song.SONG_TITLE = m + " song";
          song.AUTHOR = m;
          song.LENGTH = 312;
          EXPECT_TRUE(cat.songs.add(song).ok()) << no;
        }
      }
      // As long as the fields take: wide characters and escape sequences throughout.
      TitleRecord title;
      title.TITLE_NO = ++no;
      std::string wide, escapes;
      for (int i = 0; i < 80; ++i) wide += "\xe4\xb8\xad";  // 中
      for (int i = 0; i < 200; ++i) escapes += "\x1b[5m";
      title.TITLE = wide;
      title.ARTIST = escapes;
      title.COMMENT = escapes + wide;
      EXPECT_TRUE(cat.titles.add(title).ok());
    }));
  }
  // Starts the program with its output recorded from its first byte.
  void start_recorded() {
    t.reset();
    out_ = (dir / "terminal.bytes").string();
    const std::string cmd = "while [ ! -e go ]; do sleep 0.02; done; exec " + std::string(KORVEN_BIN);
    t = std::make_unique<Tmux>(std::vector<std::string>{"sh", "-c", cmd}, dir.string(),
                               std::map<std::string, std::string>{{"LANG", "C.UTF-8"}});
    t->record_output(out_);
    std::ofstream((dir / "go").string()) << "";
  }
  std::string written() const {
    std::ifstream in(out_, std::ios::binary);
    std::ostringstream b;
    b << in.rdbuf();
    return b.str();
  }
  // Presses the keys and waits for the text.
  [[nodiscard]] ::testing::AssertionResult step(const std::vector<std::string>& names,
                                                const std::string& until) {
    keys(names);
    return wait(until) << " (after " << names.front() << ")";
  }

  std::string out_;
};

TEST_F(Injection, StoredControlsNeverReachTheTerminalOnAnyScreen) {
  ASSERT_TRUE(init());
  ASSERT_NO_FATAL_FAILURE(fill());
  start_recorded();
  ASSERT_TRUE(wait(" Quit "));
  // The lists, the title form, the songs and the song form.
  ASSERT_TRUE(step({"Enter"}, "Find by Title:"));
  ASSERT_TRUE(step({"PageDown"}, "Find by Title:"));
  ASSERT_TRUE(step({"C-Home"}, "Find by Title:"));
  ASSERT_TRUE(step({"Enter"}, "Record will be Changed"));
  ASSERT_TRUE(step({"Escape"}, "Find by Title:"));
  ASSERT_TRUE(step({"F2"}, "Total Length:"));
  ASSERT_TRUE(step({"Enter"}, "Record will be Changed"));
  ASSERT_TRUE(step({"Escape"}, "Total Length:"));
  ASSERT_TRUE(step({"Escape"}, "Find by Title:"));
  ASSERT_TRUE(step({"C-End"}, "Find by Title:"));
  ASSERT_TRUE(step({"Enter"}, "Record will be Changed"));
  ASSERT_TRUE(step({"Escape"}, "Find by Title:"));
  // A new title whose artist, category and medium are not in the tables: each picker.
  ASSERT_TRUE(step({"IC"}, "Record will be Added"));
  type("x");
  ASSERT_TRUE(step({"Enter"}, "Artist:"));
  type("zzz");
  ASSERT_TRUE(step({"Enter"}, "Artists"));
  ASSERT_TRUE(step({"PageDown"}, "Artists"));
  ASSERT_TRUE(step({"Escape"}, "Record will be Added"));
  // The artist picked this time; then the category and medium pickers on their own.
  ASSERT_TRUE(step({"Enter"}, "Artists"));
  ASSERT_TRUE(step({"C-Home", "Enter"}, "Record will be Added"));
  type("zzz");
  ASSERT_TRUE(step({"Enter"}, "Categories"));
  ASSERT_TRUE(step({"PageDown"}, "Categories"));
  ASSERT_TRUE(step({"C-Home"}, "Categories"));
  ASSERT_TRUE(step({"Enter"}, "Record will be Added"));
  type("zzz");
  const std::string media = "\u2551       Media        \u2551";  // the media list's heading row
  ASSERT_TRUE(step({"Enter"}, media));
  ASSERT_TRUE(step({"PageDown"}, media));
  ASSERT_TRUE(step({"C-Home"}, media));
  ASSERT_TRUE(step({"Escape"}, "Record will be Added"));
  for (int i = 0; i < 8 && screen().find("Record will be Added") != std::string::npos; ++i) {
    keys({"Escape"});
    (void)wait("Find by Title:");  // paces the Escs only: the list shows behind the form
  }
  ASSERT_TRUE(wait("Find by Title:"));
  ASSERT_TRUE(step({"Escape"}, " Quit "));
  // By artist, and find by song title with its picker.
  ASSERT_TRUE(step({"Down", "Enter"}, "Find by Artist:"));
  ASSERT_TRUE(step({"PageDown"}, "Find by Artist:"));
  ASSERT_TRUE(step({"Escape"}, " Quit "));
  ASSERT_TRUE(step({"Down", "Enter"}, "Find by Song Title"));
  ASSERT_TRUE(step({"Enter"}, "Song Titles"));
  ASSERT_TRUE(step({"PageDown"}, "Song Titles"));
  keys({"Escape", "Escape"});
  ASSERT_TRUE(wait(" Quit "));
  // The report by category and the cassettes, on the screen.
  ASSERT_TRUE(step({"Down", "Enter"}, " Print By Category "));
  ASSERT_TRUE(step({"Enter"}, "Output Report to:"));
  keys({"Right", "Enter"});
  ASSERT_TRUE(wait("Press any key"));
  keys({"Space", "Space", "Space", "Escape"});  // three more pages, then the report is left
  ASSERT_TRUE(wait("Aborted; press any key."));
  ASSERT_TRUE(step({"Space"}, " Print By Category "));
  ASSERT_TRUE(step({"Down", "Down", "Down", "Down", "Enter"}, "Output Report to:"));
  keys({"Right", "Enter"});
  ASSERT_TRUE(wait("Press any key"));
  keys({"Space", "Escape"});
  ASSERT_TRUE(t->wait_for("the report aborted or the report menu", [](const std::string& s) {
    return s.find("Aborted; press any key.") != std::string::npos || s.find(" Print Cassettes Only ") != std::string::npos;
  }));
  if (screen().find("Aborted") != std::string::npos) keys({"Space"});
  ASSERT_TRUE(wait(" Print Cassettes Only "));
  ASSERT_TRUE(step({"Escape"}, " Quit "));
  // The settings screens.
  ASSERT_TRUE(step({"Down", "Enter"}, " Set Printer Codes "));
  ASSERT_TRUE(step({"Down", "Enter"}, "Set Printer Codes"));
  ASSERT_TRUE(step({"Escape"}, " Set Label Spacing "));
  ASSERT_TRUE(step({"Down", "Enter"}, "Printer Label Spacing"));
  ASSERT_TRUE(step({"Escape"}, " Return to Main Menu "));
  ASSERT_TRUE(step({"Escape"}, " Quit "));
  keys({"C-x"});
  ASSERT_TRUE(t->wait_for("korven to end",
                          [&](const std::string&) { return t->query("#{pane_dead}") == "1"; }));

  const std::string bytes = written();
  ASSERT_GT(bytes.size(), 10000u) << "the screens were recorded";
  EXPECT_NE(bytes.find("\xc2\xab"), std::string::npos) << "the stored texts were shown";
  for (const std::string& piece : kPieces) {
    EXPECT_EQ(bytes.find(marked(piece)), std::string::npos)
        << "a stored sequence reached the terminal: " << ::testing::PrintToString(piece);
  }
  for (const std::string& seq : kNeverWritten) {
    EXPECT_EQ(bytes.find(seq), std::string::npos) << ::testing::PrintToString(seq);
  }
  EXPECT_EQ(bytes.find("\x1b[5m\x1b[5m"), std::string::npos) << "the long run of escapes";
  std::size_t bad = 0;
  EXPECT_TRUE(valid_utf8(bytes, bad)) << "a byte that is not UTF-8 at " << bad << ": "
                                      << ::testing::PrintToString(bytes.substr(bad > 8 ? bad - 8 : 0, 16));
}

}  // namespace
}  // namespace kv::e2e
