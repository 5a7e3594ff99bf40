// Loans: a title lent to someone and taken back, the titles out, and their history.
//
// A loan is a record of KVLOAN: the title's number, the borrower, the date lent, the date
// it is due back (blank: none) and the date it came back (blank while it is out). Loans
// are kept when the title comes back: they are the title's history. Dates are written
// YYYY-MM-DD; "today" is the screen's date (ui::date_today()).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/catalogue.hpp"
#include "engine/outcome.hpp"

namespace kv::loans {

// The loan of the title numbered title_no that is out now, if one is; its record number
// in *recno when given.
std::optional<data::LoanRecord> loan_out(data::Catalogue& cat, int32_t title_no,
                                         int32_t* recno = nullptr);

// Whether a title is out, given its loan out (loan_out()): "Not on Loan", "On Loan" or
// "On Loan, Overdue".
std::string loan_status(const std::optional<data::LoanRecord>& out);

// The form that lends a title (number recno in KVTITLE; 0 when not known) when it is not
// out, or takes it back when it is. The title is shown as stored (read again by recno, or
// by its title number), with whether it is out; a title not stored opens no form.
// Lending asks for the borrower (the names lent to before are offered), the date lent
// (today unless changed) and an optional due date; taking back shows the loan and sets
// the date it came back (today unless changed). Returns what was stored: Added (lent),
// Changed (returned), Abandoned (Esc: nothing written) or Failed.
engine::Outcome<data::LoanRecord> lend_or_return(data::Catalogue& cat,
                                                 const data::TitleRecord& title, int32_t recno);
// The form that takes back the loan out numbered recno in KVLOAN (the title read by its
// number), as lend_or_return does for a title that is out.
engine::Outcome<data::LoanRecord> return_loan(data::Catalogue& cat, const data::LoanRecord& loan,
                                              int32_t recno);

// The picker of the names lent to before, each once (letter case ignored as the key
// ignores it), opened at the first name from near's BORROWER on: a loan of the name
// chosen with Enter, none when the user left.
std::optional<data::LoanRecord> pick_borrower(data::Catalogue& cat, const data::LoanRecord& near);

// The titles on loan, the oldest loan first, overdue ones marked; Enter takes the
// highlighted one back (the return form).
void loans_list(data::Catalogue& cat);
// The loans of a title, the oldest first, and whether it is out now: a list to read.
void loan_history(data::Catalogue& cat, const data::TitleRecord& title);
// The report of the titles on loan, the oldest loan first, to the device the user
// chooses (printer, screen, file or PDF).
void loans_report(data::Catalogue& cat);

// Dates.
// Today as YYYY-MM-DD.
std::string today();
// Whether text is a day of the calendar written YYYY-MM-DD (a year from 0001 on).
bool valid_date(std::string_view text);
// Whether a loan still out was due back before today (a YYYY-MM-DD date).
bool overdue(const data::LoanRecord& loan, std::string_view today);

}  // namespace kv::loans
