// The report of the titles on loan: the loans still out, the oldest first.
#include <optional>
#include <string>

#include "engine/report_run.hpp"
#include "loans/loans.hpp"
#include "reports/reports.hpp"
#include "ui/screen.hpp"
#include "ui/stop.hpp"

namespace kv::loans {

using namespace data;
using namespace engine;

namespace {

constexpr const char* kName = "Report Titles on Loan";  // header line 2, a PDF's title

// A page of 59 lines, as every report's: 9 header lines, 49 body lines, the footer.
PageLayout page(const SettingsRecord& def) {
  PageLayout p;
  p.body = 49;
  p.header.blanks(14).field(45, [&def] { return def.HEADING.str(); }).bytes("\n\r");
  p.header.blanks(28).bytes(kName).bytes("\n\r");
  p.header.blanks(34).field(8, ui::today).bytes("\n\n\n\r");
  p.header.blanks(4).bytes("Title").blanks(37).bytes("Date Lent").blanks(3).bytes("Due Back\n\r");
  p.header.blanks(6).bytes("Artist").blanks(26).bytes("Borrower\n\r");
  p.header.blanks(4)
      .bytes("---------------------------------------- ")
      .bytes(" ----------  ----------")
      .bytes("\r\n\n\r");
  p.footer.bytes("\r\n\r\f\r");
  return p;
}

// A loan l of the title t, as they are when printed: the title with the dates (and
// "Overdue" when it is), then the artist with the borrower, then a blank line.
Section detail(const LoanRecord& l, const TitleRecord& t, const std::string& today) {
  Section s;
  s.blanks(4).field(40, [&t] { return t.TITLE.str(); }).blanks(2);
  s.field(10, [&l] { return l.LENT.str(); }).blanks(2);
  s.field(10, [&l] { return l.DUE.str(); }).blanks(2);
  s.field(7, [&l, &today] { return overdue(l, today) ? "Overdue" : ""; }).bytes("\n\r");
  s.blanks(6).field(30, [&t] { return t.ARTIST.str(); }).blanks(2);
  s.field(40, [&l] { return l.BORROWER.str(); }).bytes("\r\n\n\r");
  return s;
}

// Reads the next loan still out along OUT_KEY, and its title; false after the last.
bool next_out(Catalogue& cat, ReportRun& run, LoanRecord& loan, TitleRecord& title) {
  const Status s = cat.loans.next(loan);
  if (!s.ok()) {
    if (s.code() != RECORD_NOT_AVAILABLE) ui::stop("Error: " + s.text() + " Reading KVLOAN");
    return false;
  }
  if (!loan.RETURNED.blank()) return false;  // the loans that came back follow those out
  run.reviewed();
  title = cleared<TitleRecord>();
  title.TITLE_NO = loan.TITLE_NO;
  if (!cat.titles.get(TitleRecord::TITLE_NO_KEY, title).ok()) {
    title = cleared<TitleRecord>();  // a loan of a title that is gone: printed without it
  }
  run.printed();
  return true;
}

}  // namespace

void loans_report(Catalogue& cat) {
  const std::optional<std::string> device = reports::choose_device(cat);
  if (!device) return;
  ReportRun run(cat, kName);
  if (!run.start(*device)) return;
  const std::string day = today();
  long long count = 0, late = 0;
  Section total;
  total.blanks(4).bytes("Total Number of Titles:").blanks(2);
  total.field(5, [&count] { return grouped(count, 5); }).blanks(4).bytes("Overdue:").blanks(2);
  total.field(5, [&late] { return grouped(late, 5); }).bytes("\r\n\r");
  LoanRecord loan = cleared<LoanRecord>();
  TitleRecord title = cleared<TitleRecord>();
  const Section out = detail(loan, title, day);

  if (!run.probe()) {
    run.finish(false);
    return;
  }
  cat.loans.set(LoanRecord::OUT_KEY);
  bool end = !next_out(cat, run, loan, title);
  run.open(page(cat.settings));
  try {
    while (!end) {
      run.print(out);
      ++count;
      if (overdue(loan, day)) ++late;
      end = !next_out(cat, run, loan, title);
    }
    run.print(total);
  } catch (const Aborted&) {
    run.finish(false);
    return;
  }
  run.finish(true);
}

}  // namespace kv::loans
