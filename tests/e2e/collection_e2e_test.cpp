// The statistics and the duplicates through the real program in tmux at 80x25: both are
// reached with F6 on the main menu, whose own layout stays as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "e2e/catalogue_support.hpp"

namespace kv::e2e {
namespace {

class CollectionE2E : public CatalogueE2E {};

// A screen without its free-memory figure, which changes as the program runs.
std::string without_memory(const std::string& screen) {
  // Drops the number before a k and a space, so 412.5k and 398k both come out as k and two such
  // screens can be compared.
  return std::regex_replace(screen, std::regex("[0-9.]+k "), "k ");
}

// Binary mode keeps the report's carriage returns for the comparison. A file that cannot be opened
// gives an empty string.
std::string content(const std::filesystem::path& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(CollectionE2E, StatisticsOnTheScreenAndDuplicatesToAFileThroughF6) {
  ASSERT_TRUE(init());
  ASSERT_NO_FATAL_FAILURE(add_lookups());
  ASSERT_NO_FATAL_FAILURE(add_title(1, "Abbey Road"));
  // Differs from title 1 in case only, which makes the two a duplicate pair; title 3 has no
  // partner.
  ASSERT_NO_FATAL_FAILURE(add_title(2, "ABBEY ROAD"));
  ASSERT_NO_FATAL_FAILURE(add_title(3, "Let It Be"));
  start();
  ASSERT_TRUE(wait(" Quit "));
  const std::string menu = without_memory(screen());
  keys({"F6"});
  ASSERT_TRUE(wait(" Statistics Report "));
  keys({"Down", "Down", "Enter"});
  ASSERT_TRUE(wait("Collection Statistics"));
  const std::string stats = screen();
  // Nine characters of label and 28 spaces put the count in column 38.
  EXPECT_NE(stats.find("  Titles:" + std::string(28, ' ') + "3"), std::string::npos) << stats;
  // All three titles are Rock and add_title() sets no length, hence the count 3 and the time
  // 0:00:00.
  EXPECT_NE(stats.find("  Rock                                   3        0:00:00  "
                       "█████████████████████"),
            std::string::npos)
      << stats;
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  EXPECT_EQ(without_memory(screen()), menu) << "the main menu as it was";

  keys({"F6"});
  ASSERT_TRUE(wait(" Duplicates Report "));
  keys({"Down", "Down", "Down", "Down", "Enter"});
  ASSERT_TRUE(wait("Output Report to:"));
  keys({"Right", "Right", "Enter"});
  ASSERT_TRUE(wait("Enter file name:"));
  type("dupl.txt");
  keys({"Enter"});
  ASSERT_TRUE(wait("Ready to Print..."));
  keys({"Space"});
  ASSERT_TRUE(wait("Press any key to continue."));
  keys({"Space"});
  ASSERT_TRUE(t->wait_for("the main menu again", [](const std::string& s) {
    return s.find("Printing in Progress") == std::string::npos && s.find(" Quit ") != std::string::npos;
  }));
  // korven has ended before its report is read, so nothing of it can still be waiting to be
  // written.
  ASSERT_TRUE(quit());
  const std::string report = content(dir / "dupl.txt");
  // The group is headed by the spelling of title 1, and both titles below it keep their own number
  // and spelling.
  EXPECT_NE(report.find("  Abbey Road                               Artist\r\n\r"
                        "      CD                        1  Abbey Road\r\n\r"
                        "      CD                        2  ABBEY ROAD\r\n\r"),
            std::string::npos)
      << report;
  EXPECT_EQ(report.find("Let It Be"), std::string::npos) << report;
}

}  // namespace
}  // namespace kv::e2e
