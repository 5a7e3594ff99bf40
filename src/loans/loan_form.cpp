// The lend and return form: a title lent to someone (a loan added), or taken back (the
// loan's date of return written).
#include <string>

#include "base/centre.hpp"
#include "engine/form.hpp"
#include "loans/loans.hpp"

namespace kv::loans {

using engine::Form;
using engine::Mode;
using namespace data;

namespace {

constexpr ui::Colors kForm{15, 1};     // white on blue
constexpr ui::Colors kLabel{11, 1};    // light cyan on blue
constexpr ui::Colors kMessage{14, 1};  // yellow on blue
constexpr int kCols = 62;

// The fields of each mode.
enum LendField { kBorrower = 2, kLent = 3, kDue = 4 };
enum ReturnField { kReturned = 2 };

constexpr const char* kNotADate = "Enter a Date as YYYY-MM-DD";

// Lending (Mode::Add, a new loan of the title) or taking back (Mode::Change, the loan out).
class LoanForm : public Form<LoanRecord> {
 public:
  LoanForm(Catalogue& cat, const TitleRecord& title, Mode mode, const LoanRecord& loan,
           int32_t recno)
      : Form(cat.loans, mode, loan, recno), cat_(cat), title_(title) {
    if (mode == Mode::Change) {
      out_ = loan;
      out_->RETURNED = "";
    }
    describe(description());
  }

 private:
  bool lending() const { return mode() == Mode::Add; }

  Description description() {
    Description d;
    ui::WindowSpec& s = d.screen =
        ui::boxed({.rows = 16, .cols = kCols, .colors = kForm, .help = "HLP_LEND"});
    s.add(ui::text(2, lending() ? 27 : 26, lending() ? "Lend Title" : "Return Title"))
        .add(ui::tee(3, 1, kCols, ui::Line::Double))
        .add(message_field(5, 17, kMessage))
        .add(ui::text(7, 8, "Title:", kLabel))
        .add(ui::show(7, 15, 40, [this] { return title_.TITLE.str(); }))
        .add(ui::text(8, 7, "Artist:", kLabel))
        .add(ui::show(8, 15, 30, [this] { return title_.ARTIST.str(); }))
        .add(ui::text(9, 7, "Status:", kLabel))
        .add(ui::show(9, 15, 30, [this] { return loan_status(out_); }))
        .add(ui::text(11, 5, "Borrower:", kLabel))
        .add(ui::text(13, 4, "Date Lent:", kLabel))
        .add(ui::text(13, 30, "Due Back:", kLabel))
        .add(ui::text(16, 25, "[ F1 - Help ]"))
        .add(ui::show(16, 52, 5, [] { return ui::memory_text(5); }))
        .add(ui::text(16, 57, "k"));
    d.first = ui::invisible(16, 57);
    if (lending()) {
      d.entries = {
          ui::entry(11, 15, 40, ui::bind_text(record().BORROWER), true),
          ui::entry(13, 15, 10, ui::bind_text(record().LENT), true),
          ui::entry(13, 40, 10, ui::bind_text(record().DUE)),
      };
      d.last = ui::invisible(13, 50);
      d.confirm = ui::pause(13, 50);
    } else {
      // The loan as it stands; only the date it came back is asked for.
      s.add(ui::show(11, 15, 40, [this] { return record().BORROWER.str(); }))
          .add(ui::show(13, 15, 10, [this] { return record().LENT.str(); }))
          .add(ui::show(13, 40, 10, [this] { return record().DUE.str(); }))
          .add(ui::text(15, 5, "Returned:", kLabel));
      d.entries = {ui::entry(15, 15, 10, ui::bind_text(record().RETURNED), true)};
      d.last = ui::invisible(15, 25);
      d.confirm = ui::pause(15, 25);
    }
    return d;
  }

  void check(int field) override {
    if (lending()) {
      switch (field) {
        case kBorrower:
          offer_names();
          break;
        case kLent:
          if (!valid_date(record().LENT.str())) refuse(field, kNotADate);
          break;
        case kDue:
          if (record().DUE.blank()) break;
          if (!valid_date(record().DUE.str())) {
            refuse(field, kNotADate);
          } else if (record().DUE.str() < record().LENT.str()) {
            refuse(field, "Due Date Before Date Lent");
          }
          break;
        default:
          break;
      }
    } else if (field == kReturned) {
      if (!valid_date(record().RETURNED.str())) {
        refuse(field, kNotADate);
      } else if (record().RETURNED.str() < record().LENT.str()) {
        refuse(field, "Returned Before Date Lent");
      }
    }
  }

  // A name not lent to before opens the names that were, at the nearest one: one chosen
  // there takes the place of the typed one; leaving the picker keeps the typed name as a
  // new borrower, and the final pass does not ask about it again.
  void offer_names() {
    const std::string typed = record().BORROWER.str();
    if (declined_ && same_key(typed, *declined_)) return;
    LoanRecord probe = cleared<LoanRecord>();
    probe.BORROWER = typed;
    if (cat_.loans.get(LoanRecord::BORROWER_KEY, probe).ok()) return;  // a name lent to before
    if (cat_.loans.records() == 0) return;  // no names to offer
    window().update();
    const std::optional<LoanRecord> chosen = pick_borrower(cat_, probe);
    if (chosen) {
      record().BORROWER = chosen->BORROWER.str();
      window().display(kBorrower);
      declined_.reset();
    } else {
      declined_ = typed;
    }
  }

  Catalogue& cat_;
  const TitleRecord title_;
  std::optional<LoanRecord> out_;        // taking back: the loan as it stands, still out
  std::optional<std::string> declined_;  // the new name the user kept
};

}  // namespace

engine::Outcome<LoanRecord> lend_or_return(Catalogue& cat, const TitleRecord& title,
                                           int32_t recno) {
  // The title as stored: by its record number, or by its title number; a title that is not
  // stored (none highlighted, say) has nothing to lend.
  TitleRecord shown;
  if (recno == 0 || !cat.titles.get(recno, shown).ok() || shown.TITLE_NO != title.TITLE_NO) {
    shown = cleared<TitleRecord>();
    shown.TITLE_NO = title.TITLE_NO;
    if (!cat.titles.get(TitleRecord::TITLE_NO_KEY, shown).ok()) return {};
  }
  int32_t loan_no = 0;
  if (const std::optional<LoanRecord> out = loan_out(cat, shown.TITLE_NO, &loan_no)) {
    LoanRecord back = *out;
    back.RETURNED = today();
    LoanForm form(cat, shown, Mode::Change, back, loan_no);
    return form.run();
  }
  LoanRecord fresh = cleared<LoanRecord>();
  fresh.TITLE_NO = shown.TITLE_NO;
  fresh.LENT = today();
  LoanForm form(cat, shown, Mode::Add, fresh, 0);
  return form.run();
}

engine::Outcome<LoanRecord> return_loan(Catalogue& cat, const LoanRecord& loan, int32_t recno) {
  TitleRecord title = cleared<TitleRecord>();
  title.TITLE_NO = loan.TITLE_NO;
  if (!cat.titles.get(TitleRecord::TITLE_NO_KEY, title).ok()) {
    title = cleared<TitleRecord>();
    title.TITLE_NO = loan.TITLE_NO;
  }
  LoanRecord back = loan;
  if (back.RETURNED.blank()) back.RETURNED = today();
  LoanForm form(cat, title, Mode::Change, back, recno);
  return form.run();
}

}  // namespace kv::loans
