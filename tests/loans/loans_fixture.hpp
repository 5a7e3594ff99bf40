// A catalogue with loans for the loan screens' tests: today is 2024-03-15 on the screen's
// calendar, and loans are added straight to KVLOAN.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/records.hpp"
#include "loans/loans.hpp"
#include "support/catalogue.hpp"

namespace kv::loans::test {

class LoansTest : public kv::test::CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    vt->set_date({2024, 3, 15});
  }

  // Adds a loan of the title numbered title_no; returns its record number.
  int32_t lend(int32_t title_no, const std::string& borrower, const std::string& lent,
               const std::string& due = "", const std::string& returned = "") {
    data::LoanRecord l;
    l.TITLE_NO = title_no;
    l.BORROWER = borrower;
    l.LENT = lent;
    l.DUE = due;
    l.RETURNED = returned;
    const data::Status s = cat.loans.add(l);
    EXPECT_TRUE(s.ok()) << s.text();
    return cat.loans.pointer();
  }
  // Every loan stored, in record order, as "title borrower lent due returned".
  std::vector<std::string> loans() {
    std::vector<std::string> out;
    cat.loans.set_record_order();
    data::LoanRecord l;
    while (cat.loans.next(l).ok()) {
      out.push_back(std::to_string(l.TITLE_NO) + " " + l.BORROWER.str() + " " + l.LENT.str() + " " +
                    l.DUE.str() + " " + l.RETURNED.str());
    }
    return out;
  }
  // The whole screen as it was when the script ran out, or at snapshot n.
  std::string screen() const {
    std::string all;
    for (int r = 1; r <= 25; ++r) all += row(r) + "\n";
    return all;
  }
  std::string screen(std::size_t n) const {
    std::string all;
    for (int r = 1; r <= 25; ++r) all += ui::VirtualTerminal::text(vt->snapshots().at(n), r) + "\n";
    return all;
  }
  static bool shows(const std::string& screen, const std::string& text) {
    return screen.find(text) != std::string::npos;
  }
};

}  // namespace kv::loans::test
