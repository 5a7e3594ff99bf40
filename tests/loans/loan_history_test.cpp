// The loan history of a title: its loans, the first lent first, and whether it is out.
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

class LoanHistoryTest : public LoansTest {
 protected:
  void SetUp() override {
    LoansTest::SetUp();
    add_title("Abbey Road", 1, "The Beatles");
    add_title("Blue Train", 2, "John Coltrane");
  }
  // The window's top row and left column on the screen of snapshot n.
  int top(std::size_t n) const {
    for (int r = 1; r <= 25; ++r)
      if (VT::text(vt->snapshots().at(n), r).find("Title:") != std::string::npos) return r - 1;
    return 0;
  }
  // The list rows of snapshot n as "borrower|lent|due|returned".
  Lines rows(std::size_t n) const {
    Lines out;
    const ui::Grid& g = vt->snapshots().at(n);
    const int t = top(n), l = 6;  // the window of 70 columns, centred
    for (int r = t + 7; r < t + 19; ++r) {
      const auto at = [&](int col, int width) {
        return std::string(trim_right(VT::text(g, r, l + col - 1, width)));
      };
      if (at(4, 64).empty()) continue;
      out.push_back(at(5, 30) + "|" + at(36, 10) + "|" + at(47, 10) + "|" + at(58, 10));
    }
    return out;
  }
  bool history(int32_t title_no) {
    TitleRecord t = cleared<TitleRecord>();
    t.TITLE_NO = title_no;
    EXPECT_TRUE(cat.titles.get(TitleRecord::TITLE_NO_KEY, t).ok());
    return run([&] { loan_history(cat, t); });
  }
};

TEST_F(LoanHistoryTest, TheLoansOfTheTitleTheFirstLentFirstAndWhetherItIsOutNow) {
  // Stored out of order, with another title's loans between them.
  lend(1, "Carl", "2023-06-01", "", "2023-07-01");
  lend(2, "Dora", "2023-01-01", "", "2023-02-01");
  lend(1, "Ann", "2023-01-05", "2023-01-20", "2023-01-19");
  lend(2, "Ed", "2024-03-01");
  const Lines back{"Ann|2023-01-05|2023-01-20|2023-01-19", "Carl|2023-06-01||2023-07-01"};
  const struct {
    const char* due;  // of a loan out now; nullptr: none out
    const char* status;
    const char* shown;  // in its column of return
  } cases[] = {
      {nullptr, "Status:  Not on Loan", ""},
      {"2024-03-14", "Status:  On Loan, Overdue", "Overdue"},
      {"", "Status:  On Loan", "On Loan"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    int32_t out = 0;
    if (c.due) out = lend(1, "Bob", "2024-02-10", c.due);
    vt->keys({VT::kSnapshot, k::Esc});
    ASSERT_TRUE(history(1));
    const std::size_t n = vt->snapshots().size() - 1;
    Lines want = back;
    if (c.due) want.push_back("Bob|2024-02-10|" + std::string(c.due) + "|" + c.shown);
    EXPECT_EQ(rows(n), want);
    const std::string shown = screen(n);
    for (const char* text : {"Title:  Abbey Road", "Artist:  The Beatles", c.status})
      EXPECT_TRUE(shows(shown, text)) << text << "\n" << shown;
    if (out) {
      ASSERT_TRUE(cat.loans.remove(out).ok());
    }
  }
}

TEST_F(LoanHistoryTest, TheHistoryIsOnlyRead) {
  lend(1, "Ann", "2023-01-05", "", "2023-01-19");
  lend(1, "Bob", "2024-02-10");
  const Lines before = loans();
  vt->keys({k::Enter, k::CtrlEnter, k::Down, k::Ins, k::Del, VT::kSnapshot, k::Esc});
  ASSERT_TRUE(history(1)) << "Esc left the history, no form was waiting";
  EXPECT_EQ(loans(), before);
  EXPECT_EQ(rows(0), (Lines{"Ann|2023-01-05||2023-01-19", "Bob|2024-02-10||On Loan"}));
}

TEST_F(LoanHistoryTest, ATitleNeverLentSaysSoAndAKeyGoesBack) {
  lend(2, "Dora", "2023-01-01");
  vt->keys({VT::kSnapshot, ' '});
  ASSERT_TRUE(history(1));
  EXPECT_NE(VT::text(vt->snapshots()[0], 25).find("This Title Was Never Lent; press any key."),
            std::string::npos);
}

}  // namespace
}  // namespace kv::loans::test
