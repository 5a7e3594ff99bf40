#include "e2e/catalogue_support.hpp"

#include <unistd.h>

#include <cstdlib>

#include "data/catalogue.hpp"

namespace kv::e2e {

namespace fs = std::filesystem;

void CatalogueE2E::SetUp() {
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

void CatalogueE2E::init() {
  const std::string cmd = std::string(KORVEN_INIT_BIN) + " '" + dir.string() + "' >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
}

void CatalogueE2E::start(const std::string& record) {
  t.reset();
  // script(1) outlives the tmux server that a failed test kills; the bound ends it then,
  // and korven with it when its terminal goes.
  const std::string korven =
      record.empty() ? std::string(KORVEN_BIN)
                     : "timeout --foreground 120 script -q -f -e -c '" + std::string(KORVEN_BIN) +
                           "' '" + record + "'";
  const std::string cmd = korven + "; echo \"korven exit=$?\"; exec sleep 600";
  t = std::make_unique<Tmux>(std::vector<std::string>{"sh", "-c", cmd}, dir.string(),
                             std::map<std::string, std::string>{{"LANG", "C.UTF-8"}});
}

bool CatalogueE2E::exited(int status) {
  return t->wait_for("korven exit=" + std::to_string(status));
}

void CatalogueE2E::quit() {
  keys({"C-x"});
  ASSERT_TRUE(exited()) << screen();
  // The terminal is the shell's again: nothing of the program's screen is left.
  EXPECT_EQ(screen().find("║"), std::string::npos) << screen();
}

void CatalogueE2E::enters(int n) {
  for (int i = 0; i < n; ++i) keys({"Enter"});
}

void CatalogueE2E::print_by_category_to(const std::string& file) {
  ASSERT_TRUE(wait(" Quit ")) << screen();
  keys({"Down", "Down", "Down", "Enter"});
  ASSERT_TRUE(wait(" Print By Category ")) << screen();
  keys({"Enter"});
  ASSERT_TRUE(wait("Output Report to:")) << screen();
  keys({"Right", "Right", "Enter"});
  ASSERT_TRUE(wait("Enter file name:")) << screen();
  type(file);
  keys({"Enter"});
  ASSERT_TRUE(wait("Ready to Print...")) << screen();
  keys({"Space"});
  ASSERT_TRUE(wait("Press any key to continue.")) << screen();
  keys({"Space"});
  ASSERT_TRUE(t->wait_for([](const std::string& s) {
    return s.find("Printing in Progress") == std::string::npos &&
           s.find(" Print By Category ") != std::string::npos;
  })) << screen();
}

void CatalogueE2E::with_files(const std::function<void(data::Catalogue&)>& f) {
  const fs::path home = fs::current_path();
  fs::current_path(dir);
  using namespace data;
  Catalogue cat;
  for (Table* table : cat.tables()) {
    Status s = table->open();
    if (s.code() == FILE_NOT_FOUND && table != &cat.settings_file.table()) s = table->create();
    ASSERT_TRUE(s.ok()) << table->layout().file << ": " << s.text();
  }
  f(cat);
  EXPECT_TRUE(cat.close().ok());
  fs::current_path(home);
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
