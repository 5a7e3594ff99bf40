#include "loans/loans.hpp"

namespace kv::loans {

std::optional<data::LoanRecord> loan_out(data::Catalogue& cat, int32_t title_no) {
  data::LoanRecord l = data::cleared<data::LoanRecord>(data::Fill::Lowest);
  l.TITLE_NO = title_no;
  cat.loans.set_at(data::LoanRecord::TITLE_NO_KEY, l);
  while (cat.loans.next(l).ok() && l.TITLE_NO == title_no) {
    if (l.RETURNED.blank()) return l;
  }
  return std::nullopt;
}

}  // namespace kv::loans
