// The titles on loan: the loans still out, the oldest first, overdue ones marked, and the
// return form behind Enter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loans/loans.hpp"
#include "loans_fixture.hpp"

namespace kv::loans::test {
namespace {

using namespace data;
namespace k = ui::key;
using VT = ui::VirtualTerminal;
using Lines = std::vector<std::string>;

class LoansListTest : public LoansTest {
 protected:
  // The list's rows (screen rows 9 to 21) of snapshot n as "mark|title|borrower|lent|due".
  Lines rows(std::size_t n) const {
    Lines out;
    const ui::Grid& g = vt->snapshots().at(n);
    for (int r = 9; r <= 21; ++r) {
      const auto at = [&](int col, int width) {
        return std::string(trim_right(VT::text(g, r, col, width)));
      };
      if (at(4, 75).empty()) continue;
      out.push_back(at(5, 1) + "|" + at(7, 28) + "|" + at(36, 20) + "|" + at(57, 10) + "|" +
                    at(68, 10));
    }
    return out;
  }
  // The list row (1 up) in the bar's colours, 0 for none.
  int bar(std::size_t n) const {
    for (int r = 9; r <= 21; ++r)
      if (vt->snapshots().at(n)[r - 1][5].colors == ui::Colors{15, 0}) return r - 8;
    return 0;
  }
  bool list() {
    return run([this] { loans_list(cat); });
  }
};

// Today is 2024-03-15: a loan is overdue when its due date is before it.
TEST_F(LoansListTest, TheTitlesOutOldestLoanFirstWithTheOverdueOnesMarked) {
  const struct {
    const char* title;
    const char* borrower;
    const char* lent;
    const char* due;
    const char* returned;
  } loans[] = {
      {"Abbey Road", "Ann", "2024-03-10", "2024-03-14", ""},          // due yesterday
      {"Blue Train", "Bob", "2024-01-02", "", ""},                    // no due date
      {"Close to the Edge", "Carl", "2024-02-01", "2024-03-15", ""},  // due today
      {"Daydream Nation", "Dora", "2024-02-20", "2024-03-16", ""},    // due tomorrow
      {"Exile", "Ed", "2023-12-01", "2023-12-02", "2023-12-24"},      // back: not listed
      {"Fragile", "Fay", "2024-01-02", "2024-01-03", ""},  // lent the same day as Blue Train
      {"Exile", "Gus", "2023-12-28", "2024-01-10", ""},    // lent again after it came back
  };
  int32_t number = 0;
  for (const auto& l : loans) {
    if (std::string(l.title) != "Exile" || std::string(l.borrower) == "Ed")
      add_title(l.title, ++number);
    lend(std::string(l.title) == "Exile" ? 5 : number, l.borrower, l.lent, l.due, l.returned);
  }
  vt->keys({VT::kSnapshot, k::Esc});
  ASSERT_TRUE(list());
  EXPECT_EQ(rows(0), (Lines{
                         "*|Exile|Gus|2023-12-28|2024-01-10",
                         "|Blue Train|Bob|2024-01-02|",
                         "*|Fragile|Fay|2024-01-02|2024-01-03",
                         "|Close to the Edge|Carl|2024-02-01|2024-03-15",
                         "|Daydream Nation|Dora|2024-02-20|2024-03-16",
                         "*|Abbey Road|Ann|2024-03-10|2024-03-14",
                     }));
  EXPECT_EQ(bar(0), 1);
  const std::string shown = screen(0);
  for (const char* text : {"Titles on Loan", "Test Catalogue", "03/15/24", "*  - Overdue"})
    EXPECT_TRUE(shows(shown, text)) << text << "\n" << shown;
}

// Past a page, the list pages and steps through the loans out only: its last page ends
// with the newest loan out, not with one that came back.
TEST_F(LoansListTest, TheLastPageEndsWithTheNewestLoanOut) {
  for (int i = 1; i <= 16; ++i) {
    add_title("Title " + std::to_string(100 + i), i);
    lend(i, "B" + std::to_string(i), "2024-01-" + std::to_string(10 + i), "",
         i % 3 ? "" : "2024-02-01");
  }
  lend(1, "Late", "2024-03-01", "", "2024-03-02");  // back, and lent after every other
  vt->keys({k::CtrlPgDn, VT::kSnapshot, k::CtrlPgUp, VT::kSnapshot, k::Esc});
  ASSERT_TRUE(list());
  const Lines last = rows(0), first = rows(1);
  ASSERT_EQ(last.size(), 11u) << "11 of the 16 loans are out";
  EXPECT_EQ(last.back(), "|Title 116|B16|2024-01-26|");
  EXPECT_EQ(bar(0), 11);
  EXPECT_EQ(first.front(), "|Title 101|B1|2024-01-11|");
}

TEST_F(LoansListTest, EnterTakesTheHighlightedTitleBack) {
  add_title("Abbey Road", 1);
  add_title("Blue Train", 2);
  add_title("Crimson", 3);
  lend(1, "Ann", "2024-01-01");
  const int32_t bob = lend(2, "Bob", "2024-02-01", "2024-03-01");
  lend(3, "Carl", "2024-03-01");
  vt->keys({k::Down, k::Enter, VT::kSnapshot, k::Enter, VT::kSnapshot, k::Esc});
  ASSERT_TRUE(list());
  const std::string form = screen(0);
  for (const char* text : {"Return Title", "Title: Blue Train", "Borrower: Bob",
                           "Status: On Loan, Overdue", "Returned: 2024-03-15"})
    EXPECT_TRUE(shows(form, text)) << text << "\n" << form;
  EXPECT_EQ(rows(1), (Lines{"|Abbey Road|Ann|2024-01-01|", "|Crimson|Carl|2024-03-01|"}));
  EXPECT_EQ(bar(1), 2) << "the bar stays on its row";
  LoanRecord back;
  ASSERT_TRUE(cat.loans.get(bob, back).ok());
  EXPECT_EQ(back.RETURNED.str(), "2024-03-15");
  EXPECT_EQ(loan_out(cat, 1)->BORROWER.str(), "Ann") << "the others are still out";
}

TEST_F(LoansListTest, LeavingTheReturnFormOrPressingInsOrDelChangesNothing) {
  add_title("Abbey Road", 1);
  add_title("Blue Train", 2);
  lend(1, "Ann", "2024-01-01");
  lend(2, "Bob", "2024-02-01");
  const Lines before = loans();
  vt->keys({k::Down, k::Enter, k::Esc, k::Ins, k::Del, VT::kSnapshot, k::Esc});
  ASSERT_TRUE(list());
  EXPECT_EQ(loans(), before);
  EXPECT_EQ(rows(0), (Lines{"|Abbey Road|Ann|2024-01-01|", "|Blue Train|Bob|2024-02-01|"}));
  EXPECT_FALSE(shows(screen(0), "Record will be")) << "Ins and Del open no form";
}

TEST_F(LoansListTest, WithNothingOutTheListSaysSoAndAKeyGoesBack) {
  add_title("Abbey Road", 1);
  lend(1, "Ann", "2024-01-01", "", "2024-01-05");
  vt->keys({VT::kSnapshot, ' '});
  ASSERT_TRUE(list());
  EXPECT_EQ(std::string(trim_right(VT::text(vt->snapshots()[0], 25, 1, 80))),
            std::string(23, ' ') + "No Titles on Loan; press any key.");
}

TEST_F(LoansListTest, TheListClosesOnceTheLastTitleIsBack) {
  add_title("Abbey Road", 1);
  lend(1, "Ann", "2024-01-01");
  vt->keys({k::Enter, k::Enter});
  ASSERT_TRUE(list()) << "no key was left to press";
  EXPECT_FALSE(loan_out(cat, 1).has_value());
}

}  // namespace
}  // namespace kv::loans::test
