// A terminal smaller than 80x25: the program says what size it is and what it needs, and
// no key acts on a screen the user cannot see; Ctrl-X and Ctrl-C leave.
#include <gtest/gtest.h>

#include <sstream>

#include "data/catalogue.hpp"
#include "e2e/catalogue_support.hpp"

namespace kv::e2e {
namespace {

class SmallTerminal : public CatalogueE2E {
 protected:
  void SetUp() override {
    CatalogueE2E::SetUp();
    ASSERT_TRUE(init());
    ASSERT_NO_FATAL_FAILURE(with_files([](data::Catalogue& cat) {
      data::TitleRecord title;
      title.TITLE = "Kind of Blue";
      title.TITLE_NO = 1;
      EXPECT_TRUE(cat.titles.add(title).ok());
    }));
  }
  // Starts the program in the title list, then makes the terminal 60x20 (fails fatally).
  void start_small() {
    start();
    ASSERT_TRUE(wait(" Quit "));
    keys({"Enter"});
    ASSERT_TRUE(wait("Kind of Blue"));
    t->resize(60, 20);
    ASSERT_TRUE(wait("at least 80 columns by 25 rows"));
  }
  long titles() {
    long n = -1;
    with_files([&](data::Catalogue& cat) { n = static_cast<long>(cat.titles.records()); });
    return n;
  }
};

TEST_F(SmallTerminal, TheMessageNamesTheSizeInFortyColumnsAndNoKeyActsBlind) {
  ASSERT_NO_FATAL_FAILURE(start_small());
  std::istringstream rows(screen());
  std::string text;
  for (std::string line; std::getline(rows, line);) {
    const auto first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    const std::string shown = line.substr(first, line.find_last_not_of(' ') - first + 1);
    EXPECT_LE(shown.size(), 40u) << shown;
    text += (text.empty() ? "" : " ") + shown;
  }
  EXPECT_EQ(text,
            "This terminal is 60 columns by 20 rows. Make it at least 80 columns by 25 rows, or "
            "press Ctrl-X to leave.");
  // Del then Enter deletes the highlighted title and its songs on a screen that shows;
  // here neither reaches the list.
  keys({"DC", "Enter", "Escape", "Enter"});
  t->resize(80, 25);
  ASSERT_TRUE(wait("Kind of Blue"));
  EXPECT_EQ(screen().find("Press Enter to Delete"), std::string::npos) << screen();
  EXPECT_NE(screen().find("Find by Title:"), std::string::npos) << "still the title list\n"
                                                                 << screen();
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());
  EXPECT_EQ(titles(), 1);
}

TEST_F(SmallTerminal, CtrlXLeavesLikeCtrlEscAndCtrlCInterrupts) {
  struct Case {
    const char* key;
    int status;
  };
  for (const auto& c : {Case{"C-x", 0}, Case{"C-c", 130}}) {
    ASSERT_NO_FATAL_FAILURE(start_small());
    keys({c.key});
    ASSERT_TRUE(exited(c.status)) << c.key;
    EXPECT_EQ(screen().find("This terminal is"), std::string::npos) << "the terminal is given back";
    EXPECT_EQ(titles(), 1) << c.key;
  }
}

}  // namespace
}  // namespace kv::e2e
