// Where the real program's reports go, in tmux at 80x25: a file name longer than the
// field is refused on the screen rather than cut to another name, and a printer that is
// one of the catalogue's own files (KORVEN.INI's printer = file:) is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/catalogue_support.hpp"

namespace kv::e2e {
namespace {

namespace fs = std::filesystem;

class OutputNames : public CatalogueE2E {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CatalogueE2E::SetUp());
    ASSERT_TRUE(init());
    ASSERT_NO_FATAL_FAILURE(add_lookups());
    ASSERT_NO_FATAL_FAILURE(add_title(1, "Abbey Road"));
  }
  std::string read(const fs::path& p) const {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // From the main menu to the device window of the report by categories.
  void to_device_window() {
    ASSERT_TRUE(wait(" Quit "));
    keys({"Down", "Down", "Down", "Enter"});
    ASSERT_TRUE(wait(" Print By Category "));
    keys({"Enter"});
    ASSERT_TRUE(wait("Output Report to:"));
  }
};

TEST_F(OutputNames, AFileNameOverThirtyCharactersIsRefusedOnTheScreenNotCut) {
  const std::string thirty = "by-category-of-the-whole-shelf";  // 30 characters
  ASSERT_EQ(thirty.size(), 30u);
  start();
  ASSERT_NO_FATAL_FAILURE(to_device_window());
  keys({"Right", "Right", "Enter"});
  ASSERT_TRUE(wait("Enter file name:"));
  type(thirty + ".txt");
  keys({"Enter"});
  ASSERT_TRUE(wait("File name over 30 characters"));
  EXPECT_NE(screen().find("Enter file name:"), std::string::npos) << framed(screen());
  EXPECT_EQ(screen().find("Ready to Print..."), std::string::npos) << framed(screen());
  EXPECT_FALSE(fs::exists(dir / thirty)) << "nothing written to the cut name";
  // Shortened to the 30 characters, it is the report's name.
  keys({"BSpace", "BSpace", "BSpace", "BSpace", "Enter"});
  ASSERT_TRUE(wait("Ready to Print..."));
  keys({"Space"});
  ASSERT_TRUE(wait("Press any key to continue."));
  keys({"Space"});
  ASSERT_TRUE(wait(" Print By Category "));
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());
  EXPECT_NE(read(dir / thirty).find("Abbey Road"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / (thirty + ".txt")));
}

TEST_F(OutputNames, APrinterFileThatIsTheCataloguesOwnIsRefused) {
  fs::create_symlink("KVTITLE.DAT", dir / "shelf.prn");
  { std::ofstream(dir / "KORVEN.INI") << "printer = file:shelf.prn\n"; }
  const std::string titles = read(dir / "KVTITLE.DAT");
  start();
  ASSERT_NO_FATAL_FAILURE(to_device_window());
  keys({"Enter"});  // the printer
  ASSERT_TRUE(wait("Ready to Print..."));
  keys({"Space"});
  ASSERT_TRUE(wait("Cannot Print to shelf.prn - Error: the catalogue's own file"));
  keys({"Space"});
  ASSERT_TRUE(wait(" Print By Category "));
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());
  EXPECT_EQ(read(dir / "KVTITLE.DAT"), titles);
}

}  // namespace
}  // namespace kv::e2e
