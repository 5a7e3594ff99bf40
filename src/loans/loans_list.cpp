// The titles on loan: the loans still out, the oldest first, from which one is ended.
#include <climits>
#include <string>

#include "engine/browse.hpp"
#include "engine/print_windows.hpp"
#include "loans/loans.hpp"

namespace kv::loans {

using namespace data;

namespace {

constexpr ui::Colors kFrame{15, 4};  // white on red
constexpr ui::Colors kShaded{0, 7};  // black on light grey

// The loans still out sort first along OUT_KEY (their date of return is blank), by the
// date lent: the list runs from the key's start while they last.
LoanRecord last_out() {
  LoanRecord r = cleared<LoanRecord>(Fill::Highest);
  r.RETURNED = "";
  return r;
}

class LoansList : public engine::Browse<LoanRecord> {
 public:
  explicit LoansList(Catalogue& cat) : Browse(describe(cat)), cat_(cat) {}

 private:
  static Description describe(Catalogue& cat) {
    Description d;
    ui::WindowSpec& s = d.screen;
    s.row = 1;
    s.col = 1;
    s.colors = kFrame;
    s.help = "HLP_LOANS";
    s.add(ui::frame(1, 1, 25, 80, ui::Line::Double))
        .add(ui::tee(4, 1, 80, ui::Line::Double))
        .add(ui::tee(22, 1, 80, ui::Line::Single))
        .add(ui::text(25, 72, std::string(8, ' ')))
        .add(ui::show(2, 19, 45, [&cat] { return cat.settings.HEADING.str(); }))
        .add(ui::show(3, 37, 8, [] { return ui::today(); }))
        .add(ui::text(5, 34, "Titles on Loan"))
        .add(ui::area(7, 4, 15, 75, kShaded))
        .add(ui::text(7, 18, "Title"))
        .add(ui::text(7, 42, "Borrower"))
        .add(ui::text(7, 60, "Lent"))
        .add(ui::text(7, 71, "Due"))
        .add(ui::hfill(8, 4, 75, "─"))
        .add(ui::text(23, 5, "F1 - Help"))
        .add(ui::text(23, 33, "Enter - Return the Title"))
        .add(ui::text(24, 5, "*  - Overdue"))
        .add(ui::show(25, 73, 5, [] { return ui::memory_text(5); }))
        .add(ui::text(25, 78, "k"));
    d.file = &cat.loans;
    d.key = LoanRecord::OUT_KEY;
    d.area = {.row = 9, .col = 4, .rows = 13, .cols = 75};
    d.fields = {.row = 25, .col = 78};
    d.columns = {
        {.col = 5,
         .width = 1,
         .text = [](const LoanRecord& r) { return overdue(r, today()) ? "*" : ""; }},
        {.col = 7,
         .width = 28,
         .text =
             [&cat](const LoanRecord& r) {
               TitleRecord t = cleared<TitleRecord>();
               t.TITLE_NO = r.TITLE_NO;
               return cat.titles.get(TitleRecord::TITLE_NO_KEY, t).ok() ? t.TITLE.str() : "";
             }},
        {.col = 36, .width = 20, .text = [](const LoanRecord& r) { return r.BORROWER.str(); }},
        {.col = 57, .width = 10, .text = [](const LoanRecord& r) { return r.LENT.str(); }},
        {.col = 68, .width = 10, .text = [](const LoanRecord& r) { return r.DUE.str(); }},
    };
    return d;
  }

  void position_start() override { file().set(LoanRecord::OUT_KEY); }
  void position_end() override { file().set_at(LoanRecord::OUT_KEY, last_out(), INT32_MAX); }
  bool belongs(const LoanRecord& loan) override { return loan.RETURNED.blank(); }

  // Enter (and Ctrl-Enter) take the highlighted title back; a loan is not added or
  // deleted here.
  engine::Outcome<LoanRecord> form(engine::Mode mode, const LoanRecord& loan,
                                   int32_t recno) override {
    if (mode != engine::Mode::Change) return {};
    return return_loan(cat_, loan, recno);
  }

  Catalogue& cat_;
};

}  // namespace

void loans_list(Catalogue& cat) {
  LoanRecord first;
  cat.loans.set(LoanRecord::OUT_KEY);
  if (!cat.loans.next(first).ok() || !first.RETURNED.blank()) {
    engine::message("No Titles on Loan; press any key.");
    return;
  }
  LoansList list(cat);
  list.run();
}

}  // namespace kv::loans
