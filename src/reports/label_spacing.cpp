// The margins and heights of the cassette labels.
#include "engine/settings_form.hpp"
#include "reports/settings.hpp"
#include "ui/keys.hpp"

namespace kv::reports {

using engine::SettingsForm;

namespace {

constexpr ui::Colors kMessage{14, 4};  // yellow on red
constexpr int kLargeLines = 5;         // the large label's height field

class LabelSpacingForm : public SettingsForm {
 public:
  explicit LabelSpacingForm(data::Catalogue& cat) : SettingsForm(cat, describe) {}

 private:
  static Description describe(SettingsForm& form, data::SettingsRecord& def) {
    Description d;
    ui::WindowSpec& s = d.screen =
        ui::boxed({.rows = 17, .cols = 45, .colors = {15, 4}, .help = "HLP_FORM"});
    s.add(ui::tee(3, 1, 45, ui::Line::Double))
        .add(ui::text(2, 13, "Printer Label Spacing"))
        .add(ui::text(17, 17, "[ F1 - Help ]"))
        .add(ui::show(17, 38, 5, [] { return ui::memory_text(5); }))
        .add(ui::text(17, 43, "k"))
        .add(form.message_line(5, 9, kMessage))
        .add(ui::text(7, 6, "Small Label for Cassettes:"))
        .add(ui::text(9, 11, "Left Margin # of Spaces:"))
        .add(ui::text(10, 13, "Number of Lines/Label:"))
        .add(ui::text(12, 6, "Large Label for Cassettes:"))
        .add(ui::text(14, 11, "Left Margin # of Spaces:"))
        .add(ui::text(15, 13, "Number of Lines/Label:"));
    d.first = ui::invisible(15, 39);
    d.entries = {
        ui::number(9, 37, 2, ui::bind_num(def.SMALL_MARGIN)),
        ui::number(10, 37, 2, ui::bind_num(def.SMALL_LINES)),
        ui::number(14, 37, 2, ui::bind_num(def.LARGE_MARGIN)),
        ui::number(15, 37, 2, ui::bind_num(def.LARGE_LINES)),
    };
    d.last = ui::invisible(15, 39);
    return d;
  }

  // A large label's title block fills eight lines; a lower height would start new labels
  // without end, so it is refused here rather than at printing.
  void check(int field) override {
    if (field != kLargeLines || record().LARGE_LINES >= kLargeLabelMinLines) return;
    refuse(kLargeLines, "LARGE LABEL NEEDS 9 LINES");
  }
};

}  // namespace

void label_spacing(data::Catalogue& cat) {
  LabelSpacingForm form(cat);
  (void)form.edit();
}

}  // namespace kv::reports
