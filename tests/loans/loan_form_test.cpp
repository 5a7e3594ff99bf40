// The lend and return form: lending a title, taking it back, the dates it checks, the
// names lent to before, and leaving without writing.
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

class LoanFormTest : public LoansTest {
 protected:
  void SetUp() override {
    LoansTest::SetUp();
    abbey_ = add_title("Abbey Road", 1, "The Beatles");
    add_title("Kind of Blue", 2, "Miles Davis");
  }
  // The form on title number 1 (as a title list holds it) until it returns or the keys
  // run out; its outcome in outcome_.
  bool form() {
    TitleRecord t;
    EXPECT_TRUE(cat.titles.get(abbey_, t).ok());
    outcome_ = {};
    return run([&] { outcome_ = lend_or_return(cat, t, abbey_); });
  }
  int32_t abbey_ = 0;
  engine::Outcome<LoanRecord> outcome_;
};

TEST_F(LoanFormTest, LendingStoresTheLoanWithTodayAsTheDateLent) {
  vt->keys({VT::kSnapshot}).type("Ann Smith").keys({k::Enter, k::Enter}).type("2024-04-01");
  vt->keys({k::Enter});
  ASSERT_TRUE(form());
  const std::string before = screen(0);
  for (const char* text : {"Lend Title", "Record will be Added", "Title: Abbey Road",
                           "Artist: The Beatles", "Status: Not on Loan", "Date Lent: 2024-03-15"})
    EXPECT_TRUE(shows(before, text)) << text << "\n" << before;
  EXPECT_FALSE(shows(before, "Returned:")) << "nothing came back yet";
  EXPECT_EQ(outcome_.done, engine::Done::Added);
  EXPECT_EQ(loans(), (Lines{"1 Ann Smith 2024-03-15 2024-04-01 "}));
  int32_t recno = 0;
  const std::optional<LoanRecord> out = loan_out(cat, 1, &recno);
  ASSERT_TRUE(out.has_value()) << "the title is out";
  EXPECT_EQ(recno, outcome_.recno);
  EXPECT_FALSE(loan_out(cat, 2).has_value());
}

TEST_F(LoanFormTest, TakingBackShowsTheLoanAndSetsTheDateItCameBack) {
  lend(1, "Carl", "2023-12-01", "2023-12-20", "2024-01-02");  // an earlier loan, back
  const struct {
    const char* due;
    const char* status;
    const char* typed;  // the date of return typed, "" to take today
    const char* returned;
  } cases[] = {
      {"2024-03-10", "Status: On Loan, Overdue", "", "2024-03-15"},
      {"2024-03-15", "Status: On Loan", "2024-03-14", "2024-03-14"},  // due today: not late
      {"", "Status: On Loan", "", "2024-03-15"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.due);
    const int32_t recno = lend(1, "Dora", "2024-03-01", c.due);
    vt->keys({VT::kSnapshot}).type(c.typed).keys({k::Enter});
    ASSERT_TRUE(form());
    const std::string shown = screen(vt->snapshots().size() - 1);
    for (const std::string& text :
         {std::string("Return Title"), std::string(c.status), std::string("Record will be Changed"),
          std::string("Borrower: Dora"), std::string("Date Lent: 2024-03-01"),
          std::string("Returned: 2024-03-15")})
      EXPECT_TRUE(shows(shown, text)) << text << "\n" << shown;
    EXPECT_EQ(shows(shown, "Due Back: 2024-03-"), *c.due != 0);
    EXPECT_EQ(outcome_.done, engine::Done::Changed);
    EXPECT_EQ(outcome_.recno, recno);
    LoanRecord back;
    ASSERT_TRUE(cat.loans.get(recno, back).ok());
    EXPECT_EQ(back.RETURNED.str(), c.returned);
    EXPECT_EQ(back.BORROWER.str(), "Dora") << "the rest of the loan as it was";
    EXPECT_EQ(back.DUE.str(), c.due);
    EXPECT_FALSE(loan_out(cat, 1).has_value());
  }
  EXPECT_EQ(cat.loans.records(), 4) << "every loan is kept: the title's history";
}

// Each date entered is checked as it is completed: a wrong one keeps the cursor in its
// field with the message, and nothing is stored.
TEST_F(LoanFormTest, DatesAreCheckedAsTheyAreCompleted) {
  const struct {
    const char* lent;
    const char* due;
    const char* message;  // "" when the loan is stored
  } cases[] = {
      {"2024-03-15", "", ""},
      {"2024-02-29", "2024-02-29", ""},  // a leap day; due the day it was lent
      {"2024-02-30", "", "Enter a Date as YYYY-MM-DD"},
      {"2023-02-29", "", "Enter a Date as YYYY-MM-DD"},
      {"2024-3-15", "", "Enter a Date as YYYY-MM-DD"},
      {"15/03/2024", "", "Enter a Date as YYYY-MM-DD"},
      {"2024-03-15", "2024-13-01", "Enter a Date as YYYY-MM-DD"},
      {"2024-03-15", "soon", "Enter a Date as YYYY-MM-DD"},
      {"2024-03-15", "2024-03-14", "Due Date Before Date Lent"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lent) + " " + c.due);
    const auto before = loans();
    vt->type("Ann").keys({k::Enter}).type(c.lent).keys({k::Enter}).type(c.due);
    vt->keys({k::Enter, VT::kSnapshot});
    const bool returned = form();
    if (*c.message == 0) {
      EXPECT_TRUE(returned);
      EXPECT_EQ(outcome_.done, engine::Done::Added);
      EXPECT_EQ(loans().size(), before.size() + 1);
      // Taken back at once, so that the next case lends again.
      vt->keys({k::Enter});
      ASSERT_TRUE(form());
      ASSERT_EQ(outcome_.done, engine::Done::Changed);
    } else {
      EXPECT_FALSE(returned) << "the form waits in the field";
      EXPECT_TRUE(shows(screen(vt->snapshots().size() - 1), c.message)) << screen();
      EXPECT_EQ(loans(), before);
    }
  }
}

TEST_F(LoanFormTest, ADateOfReturnBeforeTheDateLentIsRefused) {
  lend(1, "Dora", "2024-03-01");
  vt->type("2024-02-28").keys({k::Enter, VT::kSnapshot}).type("2024-03-01").keys({k::Enter});
  ASSERT_TRUE(form());
  EXPECT_TRUE(shows(screen(0), "Returned Before Date Lent")) << screen(0);
  EXPECT_EQ(loans(), (Lines{"1 Dora 2024-03-01  2024-03-01"})) << "the day it was lent is allowed";
}

// A name not lent to before opens the names that were, each once, at the nearest one.
TEST_F(LoanFormTest, ANewNameOpensTheNamesLentToBeforeAtTheNearest) {
  for (const char* name : {"Dora", "bob", "Bob", "Ann", "Carl", "BOB"}) {
    lend(2, name, "2023-01-01", "", "2023-02-01");
  }
  // "Bo": the picker opens at bob, Down and Enter choose Carl, which the form takes.
  vt->type("Bo").keys(
      {k::Enter, VT::kSnapshot, k::Down, k::Enter, VT::kSnapshot, k::Enter, k::Enter});
  ASSERT_TRUE(form());
  const std::string open = screen(0);
  EXPECT_TRUE(shows(open, "Borrowers")) << open;
  for (const char* name : {"Ann", "bob", "Carl", "Dora"})
    EXPECT_TRUE(shows(open, " " + std::string(name) + " ")) << name;
  EXPECT_FALSE(shows(open, "BOB") || shows(open, "Bob ")) << "each name once:\n" << open;
  EXPECT_TRUE(shows(screen(1), "Borrower: Carl")) << screen(1);
  ASSERT_EQ(outcome_.done, engine::Done::Added);
  EXPECT_EQ(outcome_.record.BORROWER.str(), "Carl");
}

TEST_F(LoanFormTest, NamesAreOfferedOnlyForANameNotLentToBefore) {
  const auto lent_to = [this](const char* typed, const Lines& names, bool offered) {
    SCOPED_TRACE(typed);
    for (const auto& n : names) lend(2, n, "2023-01-01", "", "2023-02-01");
    vt->type(typed).keys({k::Enter, VT::kSnapshot});
    if (offered) {
      // Esc keeps the typed name, and the final pass does not ask about it again.
      vt->keys({k::Esc, k::Enter, k::Enter});
      ASSERT_TRUE(form());
      EXPECT_TRUE(shows(screen(vt->snapshots().size() - 1), "Borrowers"));
      EXPECT_EQ(outcome_.done, engine::Done::Added);
      EXPECT_EQ(outcome_.record.BORROWER.str(), typed);
      vt->keys({k::Enter});
      ASSERT_TRUE(form());  // taken back for the next case
    } else {
      vt->keys({k::CtrlEsc});
      ASSERT_TRUE(form());
      const std::string shot = screen(vt->snapshots().size() - 1);
      EXPECT_FALSE(shows(shot, "Borrowers")) << shot;
      EXPECT_TRUE(shows(shot, "Date Lent:")) << "the form went on to the date lent";
    }
  };
  lent_to("Zed", {}, false);              // no names yet: nothing to offer
  lent_to("ann", {"Ann", "Bob"}, false);  // a name lent to before, as the key folds it
  lent_to("Zed", {}, true);               // a new name, kept
}

TEST_F(LoanFormTest, LeavingWritesNothing) {
  lend(2, "Bob", "2024-03-01");
  const struct {
    const char* what;
    bool out;
    std::vector<int> keys;
    const char* typed;
  } cases[] = {
      {"Esc from the borrower", false, {k::Esc}, "Ann"},
      {"Esc back through the fields", false, {k::Enter, k::Esc, k::Esc}, "Bob"},
      {"Ctrl-Esc from the date lent", false, {k::Enter, k::CtrlEsc}, "Bob"},
      {"Esc from the date of return", true, {k::Esc}, "2024-03-20"},
      {"Ctrl-Esc from the date of return", true, {k::CtrlEsc}, "2024-03-20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.out && !loan_out(cat, 1)) lend(1, "Dora", "2024-03-01");
    const auto before = loans();
    vt->type(c.typed).keys(c.keys);
    ASSERT_TRUE(form());
    EXPECT_TRUE(outcome_.abandoned());
    EXPECT_EQ(loans(), before);
  }
}

TEST_F(LoanFormTest, ATitleThatIsNotStoredOpensNoForm) {
  TitleRecord none = cleared<TitleRecord>();  // what a list without titles holds
  TitleRecord gone = cleared<TitleRecord>();
  gone.TITLE_NO = 9;
  for (const TitleRecord& t : {none, gone}) {
    engine::Outcome<LoanRecord> o;
    ASSERT_TRUE(run([&] { o = lend_or_return(cat, t, 0); })) << "no key was needed";
    EXPECT_TRUE(o.abandoned());
  }
  EXPECT_EQ(cat.loans.records(), 0);
}

// The form shows the title as stored, whatever copy its caller holds.
TEST_F(LoanFormTest, TheTitleIsShownAsStored) {
  TitleRecord stale;
  ASSERT_TRUE(cat.titles.get(abbey_, stale).ok());
  stale.TITLE = "Abbey Rd (typed)";
  vt->keys({VT::kSnapshot, k::Esc});
  ASSERT_TRUE(run([&] { (void)lend_or_return(cat, stale, abbey_); }));
  EXPECT_TRUE(shows(screen(0), "Title: Abbey Road ")) << screen(0);
  vt->keys({VT::kSnapshot, k::Esc});
  ASSERT_TRUE(run([&] { (void)lend_or_return(cat, stale, 0); })) << "found by its title number";
  EXPECT_TRUE(shows(screen(1), "Title: Abbey Road ")) << screen(1);
}

}  // namespace
}  // namespace kv::loans::test
