/*
 * Finds a title's open loan by walking its records along TITLE_NO_KEY up to the first with a blank
 * RETURNED, and words the outcome for display.
 */
#include "loans/loans.hpp"

namespace kv::loans {

std::optional<data::LoanRecord> loan_out(data::Catalogue& cat, int32_t title_no, int32_t* recno) {
  data::LoanRecord l = data::cleared<data::LoanRecord>(data::Fill::Lowest);
  l.TITLE_NO = title_no;
  cat.loans.set_at(data::LoanRecord::TITLE_NO_KEY, l);
  while (cat.loans.next(l).ok() && l.TITLE_NO == title_no) {
    if (!l.RETURNED.blank()) continue;
    // Taken right after next(), while the file still stands on this loan.
    if (recno) *recno = cat.loans.pointer();
    return l;
  }
  return std::nullopt;
}

std::string loan_status(const std::optional<data::LoanRecord>& out) {
  if (!out) return "Not on Loan";
  return overdue(*out, today()) ? "On Loan, Overdue" : "On Loan";
}

}  // namespace kv::loans
