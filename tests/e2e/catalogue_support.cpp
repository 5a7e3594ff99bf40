/*
 * Gives each end-to-end test a catalogue directory of its own and drives the real program there
 * inside a tmux session. A test runs init(), fills the data files in-process through with_files()
 * or the add helpers, then calls start(). From there it steers by keystrokes, and waiting for text
 * on the screen keeps it in step with the program. quit() comes before the files are opened
 * in-process again.
 */
#include "e2e/catalogue_support.hpp"

#include <unistd.h>

#include "data/catalogue.hpp"
#include "e2e/process.hpp"

namespace kv::e2e {

namespace fs = std::filesystem;

void CatalogueE2E::SetUp() {
  // The process id and the test's name keep tests running at the same time in different processes
  // apart; whatever an earlier run left under the same name is cleared first.
  dir = fs::temp_directory_path() /
        ("kv-e2e-" + std::to_string(getpid()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
}

void CatalogueE2E::TearDown() {
  t.reset();
  fs::remove_all(dir);
}

::testing::AssertionResult CatalogueE2E::init() {
  const Finished f = run_program({KORVEN_INIT_BIN, dir.string()});
  // An empty status, after a signal or the time bound, does not equal 0 and so counts as a
  // failure.
  if (f.status == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "korven-init " << dir.string() << " ended with "
         << (f.status ? "status " + std::to_string(*f.status)
                      : std::string("a signal or the bound"))
         << "; its standard error: " << ::testing::PrintToString(f.err);
}

void CatalogueE2E::start(const std::string& record) {
  t.reset();
  // script(1) outlives the tmux server that a failed test kills; the bound ends it then,
  // and korven with it when its terminal goes.
  const std::string korven =
      record.empty() ? program
                     : "timeout --foreground 120 script -q -f -e -c '" + program +
                           "' '" + record + "'";
  // script's -e and timeout pass korven's own status on, so $? is right with a recording too,
  // except when the bound strikes: timeout then gives 124.
  const std::string cmd = korven + "; echo \"korven exit=$?\"; exec sleep 600";
  t = std::make_unique<Tmux>(std::vector<std::string>{"sh", "-c", cmd}, dir.string(),
                             std::map<std::string, std::string>{{"LANG", "C.UTF-8"}});
}

::testing::AssertionResult CatalogueE2E::exited(int status) {
  return t->wait_for("korven exit=" + std::to_string(status));
}

::testing::AssertionResult CatalogueE2E::quit() {
  keys({"C-x"});
  if (auto ended = exited(); !ended) return ended << " (after Ctrl-X)";
  // The terminal is the shell's again: nothing of the program's screen is left.
  const std::string after = screen();
  if (after.find("║") == std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "korven ended but left its screen:\n" << framed(after);
}

void CatalogueE2E::enters(int n) {
  for (int i = 0; i < n; ++i) keys({"Enter"});
}

void CatalogueE2E::print_by_category_to(const std::string& file) {
  ASSERT_TRUE(wait(" Quit "));
  keys({"Down", "Down", "Down", "Enter"});
  ASSERT_TRUE(wait(" Print By Category "));
  keys({"Enter"});
  ASSERT_TRUE(wait("Output Report to:"));
  keys({"Right", "Right", "Enter"});
  ASSERT_TRUE(wait("Enter file name:"));
  type(file);
  keys({"Enter"});
  ASSERT_TRUE(wait("Ready to Print..."));
  keys({"Space"});
  ASSERT_TRUE(wait("Press any key to continue."));
  keys({"Space"});
  // The menu's text alone would not do: the progress window must be gone as well, or the next keys
  // could reach it.
  ASSERT_TRUE(t->wait_for("the report menu again", [](const std::string& s) {
    return s.find("Printing in Progress") == std::string::npos &&
           s.find(" Print By Category ") != std::string::npos;
  }));
}

void CatalogueE2E::with_files(const std::function<void(data::Catalogue&)>& f) {
  using namespace data;
  // Back in the test's folder with the files closed, however the opening or f ends.
  struct Back {
    fs::path home;
    Catalogue& cat;
    ~Back() {
      EXPECT_TRUE(cat.close().ok());
      fs::current_path(home);
    }
  };
  const fs::path home = fs::current_path();
  fs::current_path(dir);
  Catalogue cat;
  // Declared after cat and so destroyed before it: the tables are closed while cat still exists
  // and the folder is still dir, also when the ASSERT below returns early.
  const Back back{home, cat};
  for (Table* table : cat.tables()) {
    Status s = table->open();
    // A missing settings file is not created here, so its FILE_NOT_FOUND stands and the check
    // below fails.
    if (s.code() == FILE_NOT_FOUND && table != &cat.settings_file.table()) s = table->create();
    ASSERT_TRUE(s.ok()) << table->layout().file << ": " << s.text();
  }
  f(cat);
}

void CatalogueE2E::add_title(int32_t number, const std::string& title) {
  with_files([&](data::Catalogue& cat) {
    data::TitleRecord t;
    t.TITLE_NO = number;
    t.TITLE = title;
    t.ARTIST = "Artist";
    t.CATEGORY = "Rock";
    t.MEDIA = "CD";
    const data::Status s = cat.titles.add(t);
    // Inside the lambda ASSERT returns from the lambda only; with_files() then closes the files as
    // usual.
    ASSERT_TRUE(s.ok()) << s.text();
  });
}

void CatalogueE2E::add_lookups(const std::vector<std::string>& artists,
                               const std::string& category, const std::string& media) {
  with_files([&](data::Catalogue& cat) {
    using namespace data;
    for (const std::string& a : artists) {
      ArtistRecord artist;
      artist.ARTIST = a;
      EXPECT_TRUE(cat.artists.add(artist).ok()) << a;
    }
    CategoryRecord c;
    c.CATEGORY = category;
    EXPECT_TRUE(cat.categories.add(c).ok()) << category;
    MediaRecord m;
    m.MEDIA = media;
    EXPECT_TRUE(cat.media.add(m).ok()) << media;
  });
}

}  // namespace kv::e2e
