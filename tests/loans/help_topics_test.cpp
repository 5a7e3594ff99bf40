// F1 on each loan screen shows the screen's own topic of the help file.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "loans/loans.hpp"
#include "loans_fixture.hpp"
#include "ui/help.hpp"

namespace kv::loans::test {
namespace {

using namespace data;
namespace k = ui::key;

const std::string kHelp = std::string(KORVEN_SOURCE_DIR) + "/help/KORVEN.HLP";

class LoanHelpTest : public LoansTest {
 protected:
  void TearDown() override {
    ui::help_file("");
    LoansTest::TearDown();
  }
};

TEST_F(LoanHelpTest, EachLoanScreenShowsItsOwnTopic) {
  add_title("Abbey Road", 1, "The Beatles");
  add_title("Blue Train", 2, "John Coltrane");
  lend(2, "Bob", "2024-01-01");
  TitleRecord abbey, train;
  ASSERT_TRUE(cat.titles.get(1, abbey).ok());
  ASSERT_TRUE(cat.titles.get(2, train).ok());
  struct Case {
    const char* screen;
    std::vector<int> keys;  // to reach it
    std::function<void()> procedure;
    const char* heading;  // the first line of its topic
  };
  const Case cases[] = {
      {"lend", {}, [&] { (void)lend_or_return(cat, abbey, 1); }, "LEND OR RETURN A TITLE"},
      {"return", {}, [&] { (void)lend_or_return(cat, train, 2); }, "LEND OR RETURN A TITLE"},
      {"borrowers", {'Z', k::Enter}, [&] { (void)lend_or_return(cat, abbey, 1); }, "BORROWERS"},
      {"titles on loan", {}, [&] { loans_list(cat); }, "TITLES ON LOAN"},
      {"loan history", {}, [&] { loan_history(cat, train); }, "LOAN HISTORY"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    ui::help_file(kHelp);
    vt->keys(c.keys).keys({k::F1});  // the help window then waits for its Esc
    EXPECT_FALSE(run(c.procedure));
    EXPECT_GT(find_row(c.heading), 0) << screen();
    ui::blank();
  }
}

}  // namespace
}  // namespace kv::loans::test
