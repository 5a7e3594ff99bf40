// The catalogue's own files, as every output refuses them: by any name that reaches one.
#include "data/catalogue_files.hpp"

#include <filesystem>
#include <fstream>

#include "data/fixture.hpp"

namespace kv::data {
namespace {

namespace fs = std::filesystem;

class CatalogueFilesTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    // The catalogue in "shelf", with some of its files there (none of them opened); the
    // test's own files beside it.
    fs::create_directories("shelf/sub");
    fs::create_directory("other");
    for (const char* f : {"KVTITLE.DAT", "KVDEF.DAT", "KORVEN.LCK", "KORVEN.INI"})
      std::ofstream(home / f) << f;
    fs::create_symlink("../shelf/KVTITLE.DAT", "other/titles.txt");
    fs::create_symlink("titles.txt", "other/chain.txt");
    fs::create_symlink(fs::absolute(home / "KVLOAN.DAT-journal"), "other/later.txt");
    fs::create_symlink("../shelf", "other/via");
    fs::create_hard_link(home / "KVDEF.DAT", "other/hard.txt");
    fs::create_symlink("loop-b", "other/loop-a");
    fs::create_symlink("loop-a", "other/loop-b");
    std::ofstream("other/KVTITLE.DAT") << "another catalogue's";
  }
  const fs::path home = "shelf";
};

TEST_F(CatalogueFilesTest, AnyNameThatReachesAFileOfTheCatalogueIsOne) {
  Catalogue cat(home.string());
  const std::pair<const char*, bool> cases[] = {
      {"shelf/KVTITLE.DAT", true},         {"shelf/kvloan.dat", true},  // any letter case
      {"shelf/KVDETAIL.DAT-journal", true}, {"shelf/KVCUTDET.DAT-new", true},
      {"shelf/KORVEN.LCK", true},          {"shelf/KORVEN.LCK-mj5F3A0C2B", true},
      {"shelf/KORVEN.INI", true},          {"shelf/sub/../KVART.DAT", true},
      {"./shelf/KVMEDIA.DAT", true},       {"other/titles.txt", true},
      {"other/chain.txt", true},           {"other/later.txt", true},  // made by a commit
      {"other/via/KVCAT.DAT", true},       {"other/hard.txt", true},
      {"shelf/KVTITLE.TXT", false},        {"shelf/KVTITLE.DAT.partial", false},
      {"shelf/sub/KVTITLE.DAT", false},    {"other/KVTITLE.DAT", false},
      {"other/loop-a", false},             {"shelf", false},
      {"shelf/", false},                   {"", false},
      {"no/such/folder/KVTITLE.DAT", false},
  };
  for (const auto& [path, own] : cases) EXPECT_EQ(catalogue_file(cat, path), own) << path;
}

// A catalogue of the current folder names its files bare; the same names reach them.
TEST_F(CatalogueFilesTest, TheCurrentFoldersCatalogue) {
  fs::current_path(home);
  Catalogue cat;
  for (const char* path : {"KVTITLE.DAT", "./KVCUT.DAT-journal", "sub/../KORVEN.INI",
                           "../other/titles.txt", "../shelf/KVDEF.DAT"})
    EXPECT_TRUE(catalogue_file(cat, path)) << path;
  for (const char* path : {"report.txt", "sub/KVTITLE.DAT", "../other/KVTITLE.DAT"})
    EXPECT_FALSE(catalogue_file(cat, path)) << path;
}

}  // namespace
}  // namespace kv::data
