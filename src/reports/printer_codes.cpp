// The printer control codes of the settings record.
#include <utility>

#include "engine/settings_form.hpp"
#include "reports/settings.hpp"

namespace kv::reports {

using engine::SettingsForm;

namespace {

constexpr ui::Colors kLabel{11, 1};    // light cyan on blue
constexpr ui::Colors kMessage{14, 1};  // yellow on blue

// Builds the form for SettingsForm: one entry for each code, bound straight to its member of def,
// so def must stay alive as long as the description is in use.
SettingsForm::Description describe_codes(SettingsForm& form, data::SettingsRecord& def) {
  SettingsForm::Description d;
  // s refers to d.screen, so what is added below becomes part of the description returned.
  ui::WindowSpec& s = d.screen =
      ui::boxed({.rows = 14, .cols = 40, .colors = {15, 1}, .help = "HLP_FORM"});
  s.add(ui::tee(3, 1, 40, ui::Line::Double))
      .add(ui::text(2, 13, "Set Printer Codes"))
      .add(ui::text(14, 15, "[ F1 - Help ]"))
      .add(form.message_line(5, 6, kMessage));
  struct Row {
    const char* word;
    const char* label;
    int label_col;
    data::Str<10>* code;
  };
  // The order here is both the order on the screen and the order of the entries.
  const Row rows[] = {
      {.word = "Compress", .label = "ON:", .label_col = 18, .code = &def.COMPRESS_ON},
      {.word = "Compress", .label = "OFF:", .label_col = 18, .code = &def.COMPRESS_OFF},
      {.word = "Bold", .label = "ON:", .label_col = 14, .code = &def.BOLD_ON},
      {.word = "Bold", .label = "OFF:", .label_col = 14, .code = &def.BOLD_OFF},
      {.word = "LPI", .label = "6:", .label_col = 13, .code = &def.LPI6},
      {.word = "LPI", .label = "8:", .label_col = 13, .code = &def.LPI8},
  };
  // The six codes take rows 7 to 12; a seventh would fill row 13, the last one inside the 14-row
  // frame.
  int row = 7;
  for (const Row& r : rows) {
    s.add(ui::text(row, 9, r.word, kLabel)).add(ui::text(row, r.label_col, r.label, kLabel));
    ui::TextField code = ui::entry(row, 24, 10, ui::bind_text(*r.code));
    code.controls = true;  // printer codes are mostly control characters
    d.entries.push_back(std::move(code));
    ++row;
  }
  // Both invisible fields sit just past the last code, whose ten columns run from 24 to 33 on row
  // 12; they must move if rows are added.
  d.first = ui::invisible(12, 34);
  d.last = ui::invisible(12, 34);
  return d;
}

}  // namespace

void printer_codes(data::Catalogue& cat) { (void)SettingsForm(cat, describe_codes).edit(); }

}  // namespace kv::reports
