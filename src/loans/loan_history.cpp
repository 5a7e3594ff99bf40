// The loans of one title, the oldest first: a list to read.
#include <climits>
#include <string>

#include "engine/browse.hpp"
#include "engine/print_windows.hpp"
#include "loans/loans.hpp"

namespace kv::loans {

using namespace data;

namespace {

constexpr ui::Colors kWindow{15, 3};  // white on cyan
constexpr ui::Colors kShaded{0, 7};   // black on light grey

// What the list says of a loan's return: its date, or that it is out.
std::string returned_text(const LoanRecord& r) {
  if (!r.RETURNED.blank()) return r.RETURNED.str();
  // A due date of 2024-05-10 still reads "On Loan" on that day and "Overdue" from 2024-05-11; a
  // loan with a blank DUE stays "On Loan".
  return overdue(r, today()) ? "Overdue" : "On Loan";
}

class LoanHistory : public engine::Browse<LoanRecord> {
 public:
  // title outlives the list.
  LoanHistory(Catalogue& cat, const TitleRecord& title, const std::string& status)
      : Browse(describe(cat, title, status)), title_no_(title.TITLE_NO) {}

 private:
  // Static because its result is the argument of the base's constructor: title_no_ is not set yet
  // when this runs, so all it needs comes in as parameters.
  static Description describe(Catalogue& cat, const TitleRecord& title, const std::string& status) {
    Description d;
    ui::WindowSpec& s = d.screen =
        ui::boxed({.rows = 20, .cols = 70, .colors = kWindow, .help = "HLP_LHIST"});
    // The title and artist are read through the reference when their lambdas run; the status is a
    // text made before the list opens.
    s.add(ui::text(2, 7, "Title:"))
        .add(ui::show(2, 15, 40, [&title] { return title.TITLE.str(); }))
        .add(ui::text(3, 6, "Artist:"))
        .add(ui::show(3, 15, 30, [&title] { return title.ARTIST.str(); }))
        .add(ui::text(4, 6, "Status:"))
        .add(ui::text(4, 15, status))
        .add(ui::tee(5, 1, 70, ui::Line::Double))
        .add(ui::area(6, 4, 14, 64, kShaded))
        .add(ui::text(6, 16, "Borrower"))
        .add(ui::text(6, 39, "Lent"))
        .add(ui::text(6, 50, "Due"))
        .add(ui::text(6, 59, "Returned"))
        .add(ui::hfill(7, 4, 64, "─"))
        .add(ui::text(20, 29, "[ F1 - Help ]"))
        .add(ui::show(20, 62, 5, [] { return ui::memory_text(5); }))
        .add(ui::text(20, 67, "k"));
    d.file = &cat.loans;
    d.key = LoanRecord::TITLE_NO_KEY;
    d.has_form = false;  // a history to read
    // Rows 8 to 19 and columns 4 to 67: the shaded area less its heading and rule. The last column
    // ends at 58 + 10 - 1 = 67, right at the edge.
    d.area = {.row = 8, .col = 4, .rows = 12, .cols = 64};
    d.fields = {.row = 20, .col = 67};
    d.columns = {
        {.col = 5, .width = 30, .text = [](const LoanRecord& r) { return r.BORROWER.str(); }},
        {.col = 36, .width = 10, .text = [](const LoanRecord& r) { return r.LENT.str(); }},
        {.col = 47, .width = 10, .text = [](const LoanRecord& r) { return r.DUE.str(); }},
        {.col = 58, .width = 10, .text = returned_text},
    };
    return d;
  }

  // The title's own loans, from the first lent to the last.
  LoanRecord edge(Fill fill) const {
    // The fill puts the remaining fields at their lowest or highest, so with the title number set
    // the record stands before or after the title's loans along TITLE_NO_KEY.
    LoanRecord r = cleared<LoanRecord>(fill);
    r.TITLE_NO = title_no_;
    return r;
  }
  void position_start() override { file().set_at(LoanRecord::TITLE_NO_KEY, edge(Fill::Lowest), 0); }
  void position_end() override {
    file().set_at(LoanRecord::TITLE_NO_KEY, edge(Fill::Highest), INT32_MAX);
  }
  // The key runs on into the loans of other titles; the title number tells where this list ends.
  bool belongs(const LoanRecord& loan) override { return loan.TITLE_NO == title_no_; }

  int32_t title_no_;
};

}  // namespace

void loan_history(Catalogue& cat, const TitleRecord& title) {
  LoanRecord first = cleared<LoanRecord>(Fill::Lowest);
  first.TITLE_NO = title.TITLE_NO;
  cat.loans.set_at(LoanRecord::TITLE_NO_KEY, first, 0);
  // next() overwrites first, so its title number must be compared again: for title 7 without loans
  // it may bring a loan of title 8.
  if (!cat.loans.next(first).ok() || first.TITLE_NO != title.TITLE_NO) {
    engine::message("This Title Was Never Lent; press any key.");
    return;
  }
  LoanHistory list(cat, title, loan_status(loan_out(cat, title.TITLE_NO)));
  list.run();
}

}  // namespace kv::loans
