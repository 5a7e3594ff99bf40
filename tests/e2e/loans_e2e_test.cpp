// Lending a title through the real program in tmux at 80x25: F6 in the title list lends
// it, F6 in the main menu lists the titles out and takes it back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/catalogue.hpp"
#include "e2e/catalogue_support.hpp"

namespace kv::e2e {
namespace {

using namespace data;

class LoansE2E : public CatalogueE2E {};

TEST_F(LoansE2E, ATitleLentFromTheListIsOutUntilTakenBackFromTheTitlesOnLoan) {
  ASSERT_TRUE(init());
  ASSERT_NO_FATAL_FAILURE(add_lookups());
  ASSERT_NO_FATAL_FAILURE(add_title(1, "Abbey Road"));
  start();
  ASSERT_TRUE(wait(" Quit "));
  keys({"Enter"});
  ASSERT_TRUE(wait("F6 - More"));
  keys({"F6"});
  ASSERT_TRUE(wait(" Lend/Return "));
  keys({"Down", "Enter"});
  ASSERT_TRUE(wait("Lend Title"));
  EXPECT_NE(screen().find("Not on Loan"), std::string::npos);
  type("Ann");
  keys({"Enter"});
  type("2000-01-01");  // over today's date
  keys({"Enter"});
  type("2000-01-02");
  keys({"Enter"});
  ASSERT_TRUE(wait("Find by Title:"));
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  keys({"F6"});
  ASSERT_TRUE(wait(" Titles on Loan "));
  keys({"Enter"});
  ASSERT_TRUE(wait("2000-01-02"));  // the loan's row, due long ago
  const std::string list = screen();
  EXPECT_NE(list.find("Abbey Road"), std::string::npos) << list;
  EXPECT_NE(list.find("Ann"), std::string::npos) << list;
  EXPECT_NE(list.find("*"), std::string::npos) << "overdue is marked\n" << list;
  keys({"Enter"});
  ASSERT_TRUE(wait("Return Title"));
  EXPECT_NE(screen().find("Overdue"), std::string::npos);
  keys({"C-j"});  // take every field as it stands: returned today
  ASSERT_TRUE(wait(" Quit "));  // the last loan taken back closes the list
  ASSERT_TRUE(quit());
  std::vector<LoanRecord> loans;
  ASSERT_NO_FATAL_FAILURE(with_files([&](Catalogue& cat) {
    cat.loans.set_record_order();
    for (LoanRecord l; cat.loans.next(l).ok();) loans.push_back(l);
  }));
  ASSERT_EQ(loans.size(), 1u);
  EXPECT_EQ(loans[0].TITLE_NO, 1);
  EXPECT_EQ(loans[0].BORROWER.str(), "Ann");
  EXPECT_EQ(loans[0].LENT.str(), "2000-01-01");
  EXPECT_EQ(loans[0].DUE.str(), "2000-01-02");
  EXPECT_EQ(loans[0].RETURNED.str().size(), 10u) << "returned on a date: " << loans[0].RETURNED.str();
}

}  // namespace
}  // namespace kv::e2e
