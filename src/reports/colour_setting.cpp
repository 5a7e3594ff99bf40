// The colour setting: colour or monochrome screens.
#include <string>

#include "data/catalogue.hpp"
#include "engine/prompt.hpp"
#include "engine/session.hpp"
#include "reports/settings.hpp"
#include "ui/stop.hpp"

namespace kv::reports {


namespace {

constexpr ui::Colors kChoices{7, 4};  // light grey on red
constexpr ui::Colors kBar{0, 7};      // black on light grey

engine::Prompt color_prompt(data::SettingsRecord& def, std::string& chosen) {
  engine::Prompt d;
  ui::WindowSpec& s = d.screen =
      ui::boxed({.rows = 9, .cols = 42, .colors = {15, 4}});  // white on red
  s.add(ui::tee(3, 1, 42, ui::Line::Double))
      .add(ui::tee(7, 1, 42, ui::Line::Double))
      .add(ui::text(2, 16, "Select Color"))
      .add(ui::area(5, 6, 1, 19, kChoices))
      .add(ui::text(5, 12, "or"))
      .add(ui::text(8, 8, "Press Enter to change colors."));
  d.first = ui::invisible(2, 28);
  d.fields = {
      // The mode itself changes only when the choice is completed forward, so Esc on it
      // leaves the setting as it was.
      {ui::choice(5, {{5, 6, "Color"}, {5, 15, "Monochrome"}}, ui::bind_text(chosen), kBar),
       [&def, &chosen](const engine::Turn&) { def.COLOR_MODE = chosen.substr(0, 1); }},
      engine::confirmation(8, 37),
  };
  d.last = ui::invisible(8, 37);
  d.final_pass = false;
  return d;
}

}  // namespace

void colour_setting(data::Catalogue& cat) {
  // The mark starts on the stored mode.
  std::string chosen = cat.settings.COLOR_MODE == "M" ? "Monochrome" : "Color";
  if (engine::run_prompt(color_prompt(cat.settings, chosen)) == engine::PromptEnd::Left) return;
  if (const data::Status s = cat.settings_file.put(1, cat.settings); !s.ok()) ui::stop(s.text());
  engine::restart_main();
}

}  // namespace kv::reports
