// The picker of the names lent to before: the borrowers of KVLOAN, each name once.
#include "engine/browse.hpp"
#include "loans/loans.hpp"

namespace kv::loans {

using namespace data;

namespace {

constexpr ui::Colors kList{15, 4};   // white on red
constexpr ui::Colors kShaded{0, 7};  // black on light grey

class BorrowerPicker : public engine::Browse<LoanRecord> {
 public:
  explicit BorrowerPicker(Catalogue& cat) : Browse(describe(cat)) {}

 private:
  static Description describe(Catalogue& cat) {
    Description d;
    ui::WindowSpec& s = d.screen =
        ui::boxed({.rows = 21, .cols = 54, .colors = kList, .help = "HLP_BORROW"});
    s.add(ui::text(2, 23, "Borrowers"))
        .add(ui::tee(3, 1, 54, ui::Line::Double))
        .add(ui::text(4, 5, "Find:"))
        .add(ui::area(6, 7, 15, 42, kShaded))
        .add(ui::text(21, 21, "[ F1 - Help ]"))
        .add(ui::show(21, 47, 5, [] { return ui::memory_text(5); }))
        .add(ui::text(21, 52, "k"));
    d.file = &cat.loans;
    d.key = LoanRecord::BORROWER_KEY;
    d.distinct = true;
    d.has_form = false;  // the names come from the loans: nothing to add or change here
    d.area = {.row = 6, .col = 7, .rows = 15, .cols = 42};
    d.fields = {.row = 21, .col = 53};
    d.columns = {
        {.col = 8, .width = 40, .text = [](const LoanRecord& r) { return r.BORROWER.str(); }}};
    d.locator = engine::Locator{.row = 4, .col = 12, .limit = 40};
    d.locate_value = [](LoanRecord& r, std::string_view v) { r.BORROWER = v; };
    return d;
  }
};

}  // namespace

std::optional<LoanRecord> pick_borrower(Catalogue& cat, const LoanRecord& near) {
  BorrowerPicker picker(cat);
  return picker.pick(near);
}

}  // namespace kv::loans
