// Start-up (opening the six files), the main menu and the preparation of a catalogue.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/settings_defaults.hpp"
#include "data/catalogue.hpp"
#include "data/schema.hpp"
#include "engine/more_menu.hpp"
#include "engine/outcome.hpp"
#include "support/start_up.hpp"
#include "ui/keys.hpp"
#include "ui/stop.hpp"
#include "ui/virtual_terminal.hpp"
#include "ui/window.hpp"

namespace kv::app {
namespace {

using namespace data;
namespace k = ui::key;
using VT = ui::VirtualTerminal;
namespace fs = std::filesystem;

std::string titles_centred(const std::string& text) {
  // An odd space goes to the right: 31 characters get 24 blanks before and 25 after. The text must
  // not be longer than 80, as the unsigned subtraction would wrap round.
  const std::size_t left = (80 - text.size()) / 2;
  return std::string(left, ' ') + text + std::string(80 - left - text.size(), ' ');
}

// The files a first start creates: all but the settings, which korven-init writes.
const char* const kFive[] = {"KVTITLE.DAT",  "KVCUT.DAT",    "KVART.DAT",
                             "KVCAT.DAT",    "KVMEDIA.DAT",  "KVDETAIL.DAT",
                             "KVCUTDET.DAT", "KVLOAN.DAT",   "KVPLAN.DAT"};

// An empty directory with the virtual terminal; no file open.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::current_path();
    // mkdtemp writes the final name over the X's, so the array has to be writable and dir_ is set
    // only afterwards.
    char name[] = "/tmp/korven-start-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
    fs::current_path(dir_);
    auto t = std::make_unique<VT>();
    // The plain pointer is taken before the move, which leaves t empty. It is good only while this
    // terminal is the backend, that is, until TearDown.
    vt = t.get();
    ui::use_backend(std::move(t));
    // The screen and its colour translation are reached through free functions and not through the
    // fixture, so a test starts by putting both into a known state.
    ui::translate_off();
    ui::blank();
  }
  void TearDown() override {
    // Many tests have closed the catalogue themselves by now, so close() has to succeed on a
    // closed one too.
    EXPECT_TRUE(cat.close().ok());
    ui::use_backend(nullptr);
    // The process leaves the directory before it is removed.
    fs::current_path(home_);
    fs::remove_all(dir_);
  }
  // Rows are searched one at a time, so a text that runs over two rows is not found.
  bool shows(const ui::Grid& g, const std::string& text) const {
    for (int r = 1; r <= ui::kRows; ++r) {
      if (VT::text(g, r).find(text) != std::string::npos) return true;
    }
    return false;
  }
  // Runs sql over a plain connection whose kv_key() (the function the text keys are
  // indexed on) is the store's, or `key` of each text: index entries it writes hold that.
  using KeyFn = std::string (*)(const std::string&);
  // The function is registered before the SQL runs, because SQLite calls it whenever it writes an
  // index entry built on it. A failed ASSERT returns only from this helper; callers wrap it in
  // ASSERT_NO_FATAL_FAILURE to stop as well.
  void raw(const char* file, const char* sql, KeyFn key = nullptr) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file, &db), SQLITE_OK);
    if (key) {
      // SQLite takes a plain C function pointer, so the lambda can capture nothing; the key
      // function reaches it as the user data instead.
      auto call = [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        // An SQL NULL arrives as a null pointer and is given the key of an empty text.
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        const std::string k = reinterpret_cast<KeyFn>(sqlite3_user_data(ctx))(p ? p : "");
        // SQLITE_TRANSIENT makes SQLite copy the bytes, as k is gone when the lambda returns. A
        // blob is compared byte by byte, with no collation in between.
        sqlite3_result_blob(ctx, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
      };
      // SQLite accepts only functions declared deterministic in an index expression.
      ASSERT_EQ(sqlite3_create_function_v2(db, data::detail::kKeyFunction, 1,
                                           SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                           reinterpret_cast<void*>(key), call, nullptr, nullptr,
                                           nullptr),
                SQLITE_OK);
    } else {
      ASSERT_EQ(data::detail::register_key_function(db), SQLITE_OK);
    }
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }

  // The files of the directory that this process holds open.
  std::vector<std::string> held_files() const {
    // Linux shows each open descriptor as a link in /proc/self/fd. A file opened twice is listed
    // twice, and one deleted while open is still listed, with a mark after its name.
    std::vector<std::string> held;
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      const fs::path target = fs::read_symlink(fd.path(), ec);
      // Pipes and sockets have link texts that are no paths in this directory, and a descriptor
      // closed since the listing gives an error; both are passed over.
      if (!ec && target.parent_path() == dir_) held.push_back(target.filename().string());
    }
    return held;
  }

  data::Catalogue cat;
  VT* vt = nullptr;

 private:
  fs::path home_, dir_;
};

TEST_F(StartupTest, FirstStartCreatesTheMissingFiles) {
  ASSERT_EQ(prepare_catalogue("."), "");
  vt->record_frames();
  EXPECT_EQ(test::open_catalogue(cat), test::StartEnd::Returned);
  std::vector<std::string> order;
  for (const auto& g : vt->frames()) {
    const std::string bottom = VT::text(g, 25);
    const auto at = bottom.find("OPENING FILE: ");
    if (at == std::string::npos) continue;
    // 14 is the length of "OPENING FILE: "; what follows on the row is the name and blanks up to
    // column 80.
    const std::string name(data::trim_right(bottom.substr(at + 14)));
    // A name can stand on the bottom row in several frames running, so it is noted only when it
    // changes.
    if (order.empty() || order.back() != name) order.push_back(name);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"KVDEF", "KVTITLE", "KVCUT", "KVART", "KVCAT",
                                              "KVMEDIA", "KVDETAIL", "KVCUTDET", "KVLOAN",
                                              "KVPLAN"}));
  EXPECT_EQ(VT::text(ui::grid(), 25), std::string(80, ' ')) << "the screen is cleared at the end";
  for (const char* f : kFive) EXPECT_TRUE(fs::exists(f)) << f;
  EXPECT_EQ(cat.titles.records(), 0);
  SettingsRecord settings;
  EXPECT_TRUE(cat.settings_file.get(1, settings).ok());
  EXPECT_EQ(settings.COLOR_MODE, "C");
}

// A catalogue made before the collector's files existed opens as it is and gains them:
// its own six files keep every byte.
TEST_F(StartupTest, AnOlderCatalogueOpensUnchangedAndGainsTheCollectorsFiles) {
  ASSERT_EQ(prepare_catalogue("."), "");
  {
    // The block builds the older state: five tables are created by hand beside the settings file,
    // and the four collector's files are left out. The catalogue is closed before the bytes are
    // read below.
    Catalogue older;
    for (Table* t : {&older.titles.table(), &older.songs.table(), &older.artists.table(),
                     &older.categories.table(), &older.media.table()}) {
      ASSERT_TRUE(t->create().ok()) << t->layout().file;
    }
    TitleRecord t;
    t.TITLE = "Kind of Blue";
    t.TITLE_NO = 1;
    ASSERT_TRUE(older.titles.add(t).ok());
    ASSERT_TRUE(older.close().ok());
  }
  const auto bytes = [](const char* f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const char* const six[] = {"KVDEF.DAT", "KVTITLE.DAT", "KVCUT.DAT",
                             "KVART.DAT", "KVCAT.DAT",   "KVMEDIA.DAT"};
  std::vector<std::string> before;
  for (const char* f : six) before.push_back(bytes(f));
  ASSERT_FALSE(fs::exists("KVDETAIL.DAT"));
  ASSERT_EQ(test::open_catalogue(cat), test::StartEnd::Returned);
  EXPECT_EQ(cat.titles.records(), 1);
  EXPECT_EQ(cat.details.records(), 0);
  // Closed before the comparison, so that a change made at closing would be seen too.
  EXPECT_TRUE(cat.close().ok());
  for (const char* f : {"KVDETAIL.DAT", "KVCUTDET.DAT", "KVLOAN.DAT", "KVPLAN.DAT"})
    EXPECT_TRUE(fs::exists(f)) << f;
  for (std::size_t i = 0; i < std::size(six); ++i) EXPECT_EQ(bytes(six[i]), before[i]) << six[i];
}

TEST_F(StartupTest, MissingSettingsStopBeforeAnyOtherFileAndEnterRepeats) {
  // Enter tries the file again, and as it is still missing the same box returns; Esc then gives
  // up. Hence two snapshots with the same texts.
  vt->keys({VT::kSnapshot, k::Enter, VT::kSnapshot, k::Esc});
  EXPECT_EQ(test::open_catalogue(cat), test::StartEnd::Stopped);
  ASSERT_EQ(vt->snapshots().size(), 2u);
  for (const auto& g : vt->snapshots()) {
    EXPECT_TRUE(shows(g, "Cannot Open KVDEF - Error: FILE NOT FOUND"));
    EXPECT_TRUE(shows(g, "Program Stop"));
    EXPECT_TRUE(shows(g, "Press Esc to quit program, Enter to continue"));
  }
  // The settings file is opened first, so a stop there comes before the other files are created.
  for (const char* f : kFive) EXPECT_FALSE(fs::exists(f)) << f;
}

TEST_F(StartupTest, AFileThatIsNotARecordFileStopsStartUpThere) {
  ASSERT_EQ(prepare_catalogue("."), "");
  // KVART comes fourth in the opening order, after KVDEF, KVTITLE and KVCUT. The checks below rest
  // on that: the files before it exist, those after it do not.
  std::ofstream("KVART.DAT") << "this is not a record file\n";
  vt->keys({VT::kSnapshot, k::Esc});
  EXPECT_EQ(test::open_catalogue(cat), test::StartEnd::Stopped);
  EXPECT_TRUE(shows(vt->snapshots().at(0), "Cannot Open KVART - Error: INVALID DATA FILE"));
  EXPECT_TRUE(shows(vt->snapshots().at(0), "OPENING FILE: KVART"));
  EXPECT_TRUE(fs::exists("KVTITLE.DAT"));
  EXPECT_TRUE(fs::exists("KVCUT.DAT"));
  EXPECT_FALSE(fs::exists("KVCAT.DAT")) << "files after the failed one are not touched";
  EXPECT_FALSE(fs::exists("KVMEDIA.DAT"));
}

TEST_F(StartupTest, AFileHeldByAnotherProgramStopsWithAccessDenied) {
  ASSERT_EQ(prepare_catalogue("."), "");
  // The first opening creates KVCUT.DAT. It is closed again so that the other connection can take
  // its exclusive lock.
  ASSERT_EQ(test::open_catalogue(cat), test::StartEnd::Returned);
  EXPECT_TRUE(cat.close().ok());
  sqlite3* other = nullptr;  // another program holding the songs file
  ASSERT_EQ(sqlite3_open("KVCUT.DAT", &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  vt->keys({VT::kSnapshot, k::Esc});
  EXPECT_EQ(test::open_catalogue(cat), test::StartEnd::Stopped);
  EXPECT_TRUE(shows(vt->snapshots().at(0), "Cannot Open KVCUT - Error: ACCESS DENIED"));
  // The lock is given up here and not left to the fixture, which knows nothing of this connection.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
}

// The exit status says how the program ended: 0 only through Quit or Ctrl-Esc, 1 from the
// stop box with one line for standard error; the files are closed either way.
TEST_F(StartupTest, TheProgramEndsWithZeroOnlyThroughQuitOrCtrlEsc) {
  struct Case {
    const char* name;
    bool catalogue;
    const char* bad_file;  // a file that is not a record file, or nullptr
    std::vector<int> keys;
    int status;
    std::string reason;
  };
  // Up on the first item wraps round to the last, Quit. In the case without a catalogue Enter
  // repeats the failed opening once, and only the Esc after it ends the program.
  const Case cases[] = {
      {"quit", true, nullptr, {k::Up, k::Enter}, 0, ""},
      {"ctrl-esc", true, nullptr, {k::CtrlEsc}, 0, ""},
      {"no catalogue", false, nullptr, {k::Enter, k::Esc}, 1,
       "no catalogue in this folder (KVDEF.DAT missing); prepare one with: korven-init DIR"},
      {"bad file", true, "KVCAT.DAT", {k::Esc}, 1, "Cannot Open KVCAT - Error: INVALID DATA FILE"},
  };
  // The files of an open catalogue are seen as held.
  ASSERT_EQ(prepare_catalogue("."), "");
  // Shows first that held_files() does see open files; otherwise the empty lists expected after
  // the cases would prove nothing.
  ASSERT_EQ(test::open_catalogue(cat), test::StartEnd::Returned);
  EXPECT_GE(held_files().size(), 6u) << "the six record files at least";
  EXPECT_TRUE(cat.close().ok());
  for (const auto& c : cases) {
    // The cases share one directory, so what the last one left is cleared away first.
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    if (c.catalogue) {
      ASSERT_EQ(prepare_catalogue("."), "");
    }
    // Written after the preparation, so that start-up gets past the settings and fails at this
    // file.
    if (c.bad_file) std::ofstream(c.bad_file) << "not a record file";
    vt->keys(c.keys);
    base::Options options;
    options.printer = "file:printed.prn";
    const Outcome outcome = run_korven(options);
    EXPECT_EQ(outcome.status, c.status) << c.name;
    EXPECT_EQ(outcome.reason, c.reason) << c.name;
    EXPECT_EQ(outcome.signal, 0) << c.name;
    // The whole script has been used: the program ended at the last key and not before it.
    EXPECT_TRUE(vt->script_done()) << c.name;
    EXPECT_EQ(held_files(), std::vector<std::string>{}) << c.name << ": every file is closed";
  }
}

TEST_F(StartupTest, DamagedTitleKeysAreRebuiltAndStartUpGoesOn) {
  ASSERT_EQ(prepare_catalogue("."), "");
  ASSERT_EQ(test::open_catalogue(cat), test::StartEnd::Returned);
  for (int i = 1; i <= 3; ++i) {
    TitleRecord t;
    t.TITLE = "T" + std::to_string(i);
    t.TITLE_NO = i;
    // The artists run against the order of entry: T1 has A3, T2 has A2 and T3 has A1. Reading A1
    // first below therefore shows that the artist key is in use, as record order would give A3.
    t.ARTIST = "A" + std::to_string(4 - i);
    ASSERT_TRUE(cat.titles.add(t).ok());
  }
  EXPECT_TRUE(cat.close().ok());
  // Done while the catalogue is closed, so the loss is found by the next opening.
  ASSERT_NO_FATAL_FAILURE(raw("KVTITLE.DAT", "DROP INDEX \"ARTIST_KEY\""));
  vt->record_frames();
  EXPECT_EQ(test::open_catalogue(cat), test::StartEnd::Returned);
  // The rebuild was announced on row 25 in black on light grey; the bottom row was then
  // cleared and the next file opened.
  bool announced = false;
  // Ends as the last frame with the announcement; the search for the next file starts after it,
  // which proves the order of the two.
  std::size_t at = 0;
  for (std::size_t i = 0; i < vt->frames().size(); ++i) {
    const auto& g = vt->frames()[i];
    if (VT::text(g, 25) == titles_centred("REBUILDING KEY FILES FOR KVTITLE")) {
      announced = true;
      at = i;
      // The grid counts from 0, so [24] is row 25. The text has 32 characters and starts after 24
      // blanks: cell 30 lies inside it, cell 0 in the blanks before it.
      EXPECT_EQ(g[24][30].colors, (ui::Colors{0, 7}));
      EXPECT_EQ(g[24][0].colors, (ui::Colors{0, 7})) << "the whole row is rewritten";
    }
  }
  EXPECT_TRUE(announced);
  bool next_opened = false;
  for (std::size_t i = at + 1; i < vt->frames().size(); ++i) {
    next_opened = next_opened || VT::text(vt->frames()[i], 25).find("OPENING FILE: KVCUT") != std::string::npos;
  }
  EXPECT_TRUE(next_opened);
  for (const char* f : kFive) EXPECT_TRUE(fs::exists(f));
  cat.titles.set(TitleRecord::ARTIST_KEY);
  TitleRecord first;
  ASSERT_TRUE(cat.titles.next(first).ok());
  EXPECT_EQ(first.ARTIST, "A1") << "the artist key works again";
  EXPECT_TRUE(cat.close().ok());
  // Opened once more, the file reports a good status, so the rebuilt index was stored and not just
  // used for one run.
  ASSERT_TRUE(cat.titles.open().ok());
  EXPECT_TRUE(cat.titles.status().ok()) << cat.titles.status().text();
}

// Keys as the program wrote them before every script was folded: a to z and the
// Latin-1 letters to capitals (é is the one used here).
std::string old_key(const std::string& text) {
  std::string k = text;
  // The cast is needed because toupper is undefined for negative values, which bytes above 127
  // have where char is signed.
  for (char& c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Both letters take two bytes in UTF-8, so the length stays the same. The loop ends because the
  // capital put in is not found by the next search.
  for (std::size_t at; (at = k.find("\u00e9")) != std::string::npos;) k.replace(at, 2, "\u00c9");
  return k;
}
// Rewrites the file's indexes with those keys, recorded under that rule's name.
constexpr const char* kOldKeys =
    "REINDEX records; UPDATE meta SET value = 'ascii+latin1-upper/pad-utf8/v1' WHERE name = 'fold'";

TEST_F(StartupTest, KeysFoldedUnderTheOldLatin1RuleAreRebuiltAtStartInTheNewOrder) {
  ASSERT_EQ(prepare_catalogue("."), "");
  ASSERT_EQ(test::open_catalogue(cat), test::StartEnd::Returned);
  for (const char* t : {"Zoo", "\u00c9tude", "Eagle"}) {
    TitleRecord title;
    title.TITLE = t;
    // The count so far plus one numbers the titles 1, 2 and 3.
    title.TITLE_NO = static_cast<int32_t>(cat.titles.records() + 1);
    ASSERT_TRUE(cat.titles.add(title).ok());
  }
  ArtistRecord artist;
  artist.ARTIST = "Edith Piaf";
  ASSERT_TRUE(cat.artists.add(artist).ok());
  EXPECT_TRUE(cat.close().ok());
  // REINDEX works out the entries again with old_key, and the UPDATE records the matching rule
  // name. Both are needed to make the file look as the older program left it: consistent in
  // itself, but under another rule.
  ASSERT_NO_FATAL_FAILURE(raw("KVTITLE.DAT", kOldKeys, old_key));
  // The old rule told these two apart; the new one folds them alike. Both are kept.
  ASSERT_NO_FATAL_FAILURE(
      raw("KVART.DAT", "INSERT INTO records (\"ARTIST\") VALUES ('\u00c9dith Piaf');", old_key));
  // Comes after the insert, so that both artists get their entries under the old rule.
  ASSERT_NO_FATAL_FAILURE(raw("KVART.DAT", kOldKeys, old_key));
  vt->record_frames();
  EXPECT_EQ(test::open_catalogue(cat), test::StartEnd::Returned);
  std::vector<std::string> rebuilt;
  for (const auto& g : vt->frames()) {
    for (const char* f : {"KVTITLE", "KVART"}) {
      // The row must match as a whole, and a message that stays for several frames counts once.
      // Only these two names are looked for, so the list says nothing about the other files.
      if (VT::text(g, 25) == titles_centred(std::string("REBUILDING KEY FILES FOR ") + f) &&
          (rebuilt.empty() || rebuilt.back() != f)) {
        rebuilt.push_back(f);
      }
    }
  }
  EXPECT_EQ(rebuilt, (std::vector<std::string>{"KVTITLE", "KVART"}));
  std::vector<std::string> order;
  cat.titles.set(TitleRecord::TITLE_KEY);
  for (TitleRecord t; cat.titles.next(t).ok();) order.push_back(t.TITLE.str());
  EXPECT_EQ(order, (std::vector<std::string>{"Eagle", "\u00c9tude", "Zoo"})) << "\u00c9 among the E's";
  EXPECT_EQ(cat.artists.records(), 2) << "no record is lost to the new rule";
  EXPECT_TRUE(cat.close().ok());
  ASSERT_TRUE(cat.titles.open().ok());
  EXPECT_TRUE(cat.titles.status().ok()) << "the next start has nothing to rebuild";
}

// The main menu, on an opened catalogue.
class MainMenuTest : public StartupTest {
 protected:
  void SetUp() override {
    // A failed ASSERT in the base SetUp returns only from that function; the wrapper stops this
    // one too, before it works in the wrong directory.
    ASSERT_NO_FATAL_FAILURE(StartupTest::SetUp());
    ASSERT_EQ(prepare_catalogue("."), "");
    ASSERT_EQ(test::open_catalogue(cat), test::StartEnd::Returned);
  }
  // Changes the stored record only and not the settings held in cat, so the tests that use it rely
  // on main_menu reading the file.
  void set_colour_mode(const char* mode) {
    SettingsRecord settings;
    ASSERT_TRUE(cat.settings_file.get(1, settings).ok());
    settings.COLOR_MODE = mode;
    ASSERT_TRUE(cat.settings_file.put(1, settings).ok());
  }
  // True means that the menu returned by itself, false that it was still waiting when the script
  // ran out. Any other exception goes on and fails the test.
  bool run_main() {
    try {
      main_menu(cat);
      return true;
    } catch (const ui::InputExhausted&) {
      return false;
    }
  }
  // The window's first row and column, from the heading.
  int top() const { return 3; }
  // The window is 21 x 49 on a screen of 25 x 80: (25 - 21) / 2 + 1 = 3 for the row and (80 - 49)
  // / 2 + 1 = 16 for the column, counted from 1.
  int left() const { return 16; }
};

TEST_F(MainMenuTest, ShowsHeadingDateMemoryAndItems) {
  // With no keys in the script the menu is drawn and stops at its first read; the screen stays as
  // it was and can be examined.
  EXPECT_FALSE(run_main());
  EXPECT_EQ(vt->text(top() + 1, left() + 2, 35), "Korven - Audio Collection Catalogue");
  EXPECT_EQ(vt->text(top() + 2, left() + 4, 8), ui::today());
  EXPECT_EQ(vt->text(top() + 2, left() + 44, 1), "k");
  const std::string memory = vt->text(top() + 2, left() + 38, 6);
  // The figure depends on the machine, so only its decimal point and the k after it are checked.
  EXPECT_NE(memory.find('.'), std::string::npos) << memory;
  EXPECT_EQ(vt->text(top() + 6, left() + 14, 22), " List Titles by Title ");
  EXPECT_EQ(vt->text(top() + 8, left() + 13, 23), " List Titles by Artist ");
  EXPECT_EQ(vt->text(top() + 10, left() + 15, 20), " Find by Song Title ");
  EXPECT_EQ(vt->text(top() + 12, left() + 17, 15), " Print Reports ");
  EXPECT_EQ(vt->text(top() + 14, left() + 16, 18), " System Utilities ");
  EXPECT_EQ(vt->text(top() + 16, left() + 22, 6), " Quit ");
  EXPECT_EQ(vt->text(top() + 20, left() + 18, 13), "[ F1 - Help ]");
  EXPECT_EQ(vt->colors(top() + 1, left() + 2), (ui::Colors{15, 1}));
  EXPECT_EQ(vt->colors(top() + 5, left() + 8), (ui::Colors{0, 7})) << "the menu panel";
  EXPECT_EQ(vt->colors(top() + 18, left() + 10), (ui::Colors{15, 0})) << "its shadow";
}

TEST_F(MainMenuTest, MonochromeShowsTheWindowLightGreyOnBlack) {
  ASSERT_NO_FATAL_FAILURE(set_colour_mode("M"));
  EXPECT_FALSE(run_main());
  EXPECT_EQ(vt->colors(top() + 1, left() + 2), (ui::Colors{7, 0}));
  EXPECT_EQ(vt->colors(top() + 5, left() + 8), (ui::Colors{0, 7})) << "the panel keeps its colours";
}

TEST_F(MainMenuTest, BlankOrColourModeIsNotTranslated) {
  // A blank mode counts as colour: white on blue stays {15, 1}, where "M" gives {7, 0}.
  for (const char* mode : {"", "C"}) {
    ASSERT_NO_FATAL_FAILURE(set_colour_mode(mode));
    EXPECT_FALSE(run_main());
    EXPECT_EQ(vt->colors(top() + 1, left() + 2), (ui::Colors{15, 1})) << mode;
  }
}

TEST_F(MainMenuTest, EscNeverLeavesCtrlEscAndQuitDo) {
  // The snapshot after four Escs shows the menu still there. Were one of them to leave it, the
  // rest of the script would stay unused and script_done() would fail.
  vt->keys({k::Esc, k::Esc, k::Esc, k::Esc, VT::kSnapshot, k::CtrlEsc});
  EXPECT_TRUE(run_main());
  EXPECT_TRUE(vt->script_done());
  EXPECT_TRUE(shows(vt->snapshots().at(0), " Quit "));

  // A new call starts with the bar on the first of six items, so five Downs reach Quit.
  vt->keys({k::Down, k::Down, k::Down, k::Down, k::Down, k::Enter});
  EXPECT_TRUE(run_main());
  EXPECT_TRUE(vt->script_done());
}

// F6 opens the More menu of the main menu's own further items, over the menu, whose bar
// stays where it was; with no such items there is nothing to open: a beep.
TEST_F(MainMenuTest, F6OpensTheMoreMenuAndTheMenuStaysAsItWas) {
  const std::vector<engine::MoreItem> items = more_actions(cat);
  // One script serves both cases. With items, Esc closes the More menu; without them, F6 only
  // beeps and the Esc reaches the main menu, which ignores it.
  vt->keys({k::Down, VT::kSnapshot, k::F6, VT::kSnapshot, k::Esc, VT::kSnapshot, k::CtrlEsc});
  EXPECT_TRUE(run_main());
  EXPECT_TRUE(vt->script_done());
  const auto& s = vt->snapshots();
  ASSERT_EQ(s.size(), 3u);
  if (items.empty()) {
    EXPECT_EQ(vt->beeps(), 1) << "nothing more to offer";
  } else {
    EXPECT_TRUE(shows(s[1], "More"));
    for (const engine::MoreItem& it : items) EXPECT_TRUE(shows(s[1], it.text)) << it.text;
  }
  // Snapshot 0 was taken before F6 and snapshot 2 after the Esc, so equal rows mean that the
  // window left nothing behind.
  for (int r = 1; r <= ui::kRows; ++r)
    EXPECT_EQ(VT::text(s[2], r), VT::text(s[0], r)) << "the menu as it was, row " << r;
  // The second item starts at row top() + 8, column left() + 13, counted from 1; in the grid,
  // which counts from 0, this is the second cell of its text.
  EXPECT_EQ(s[2][top() + 7][left() + 13].colors, (ui::Colors{15, 1}))
      << "the bar on the second item";
}

TEST_F(MainMenuTest, CtrlEscInACalledScreenComesBackToTheMenu) {
  // The first CtrlEsc ends only the song search, as the snapshot after it shows; it takes a second
  // one, in the menu itself, to end the menu.
  vt->keys({k::Down, k::Down, k::Enter, k::CtrlEsc, VT::kSnapshot, k::CtrlEsc});
  EXPECT_TRUE(run_main());
  EXPECT_TRUE(vt->script_done());
  ASSERT_EQ(vt->snapshots().size(), 1u);
  EXPECT_TRUE(shows(vt->snapshots()[0], " Find by Song Title "));
  EXPECT_FALSE(shows(vt->snapshots()[0], "Press any key to continue."));
}

TEST_F(MainMenuTest, ItemsOpenTheirScreensAndComeBack) {
  // After the return the bar is still on the first item, so two Downs lead to the third, Find by
  // Song Title. No key ends the menu, hence the false below.
  vt->keys({k::Enter, VT::kSnapshot, k::Esc, k::Esc, VT::kSnapshot, k::Down, k::Down, k::Enter,
            VT::kSnapshot, k::Esc, VT::kSnapshot});
  EXPECT_FALSE(run_main());
  const auto& s = vt->snapshots();
  ASSERT_GE(s.size(), 4u);
  EXPECT_TRUE(shows(s[0], "Record will be Added")) << "an empty catalogue starts with a title";
  EXPECT_TRUE(shows(s[1], " List Titles by Title "));
  EXPECT_TRUE(shows(s[2], "Find by Song Title"));
  EXPECT_TRUE(shows(s[3], " System Utilities "));
}

TEST(ModeMessage, MessageFollowsTheMode) {
  struct Case {
    engine::Mode mode;
    const char* message;
  };
  const Case cases[] = {{engine::Mode::Add, "Record will be Added"},
                        {engine::Mode::Change, "Record will be Changed"},
                        {engine::Mode::Delete, "Press Enter to Delete"}};
  for (const auto& c : cases) {
    EXPECT_EQ(engine::mode_message(c.mode), c.message) << static_cast<int>(c.mode);
  }
}

TEST(PrepareCatalogue, WritesSettingsOnceAndNeverOverwrites) {
  const fs::path home = fs::current_path();
  char name[] = "/tmp/korven-init-XXXXXX";
  ASSERT_NE(::mkdtemp(name), nullptr);
  // Neither "new" nor "catalogue" exists yet, so the preparation has to create both levels.
  const fs::path dir = fs::path(name) / "new" / "catalogue";
  EXPECT_EQ(prepare_catalogue(dir.string()), "");
  EXPECT_EQ(fs::current_path(), home);
  EXPECT_TRUE(fs::exists(dir / "KVDEF.DAT"));
  EXPECT_FALSE(fs::exists(dir / "KVTITLE.DAT"));
  const auto size = fs::file_size(dir / "KVDEF.DAT");
  // An empty text would mean success; the refusal is recognised by its words, and the unchanged
  // size shows that the file was not replaced by one of another length.
  EXPECT_NE(prepare_catalogue(dir.string()).find("already exists"), std::string::npos);
  EXPECT_EQ(fs::file_size(dir / "KVDEF.DAT"), size);

  // The catalogue opens its files by bare name in the current directory. Only the settings file is
  // opened, so no others are created.
  fs::current_path(dir);
  data::Catalogue cat;
  ASSERT_TRUE(cat.settings_file.open().ok());
  ASSERT_TRUE(cat.settings_file.status().ok()) << cat.settings_file.status().text();
  EXPECT_EQ(cat.settings_file.records(), 1);
  ASSERT_TRUE(cat.read_settings().ok());
  // The literal is split because \x takes in all hex digits that follow: written as one, the 0
  // would become part of the escape. The value is two characters, ESC and 0.
  EXPECT_EQ(cat.settings.LPI8, "\x1B" "0");
  EXPECT_GE(cat.settings.LARGE_LINES, 9) << "a large label needs at least 9 lines";
  EXPECT_TRUE(cat.close().ok());
  // This test has no fixture, so it returns to the old directory itself before it removes the tree
  // from its top.
  fs::current_path(home);
  fs::remove_all(name);
}

}  // namespace
}  // namespace kv::app
