// The settings forms: record forms on record 1 of KVDEF, always in change mode.
#pragma once

#include <functional>

#include "data/catalogue.hpp"
#include "engine/form.hpp"

namespace kv::engine {

class SettingsForm : public Form<data::SettingsRecord> {
 public:
  // describe lays out the form's screen, its entries bound to the record it is given.
  using Describe = std::function<Description(SettingsForm& form, data::SettingsRecord& record)>;

  SettingsForm(data::Catalogue& cat, const Describe& describe)
      : Form(cat.settings_file, Mode::Change, cat.settings, 1), cat_(cat) {
    Description d = describe(*this, record());
    d.confirm = d.last;  // never reached: a settings form does not delete
    this->describe(std::move(d));
  }

  // Edits the settings and rewrites record 1. The values taken stay in the catalogue's
  // settings for this run even when the form is left without writing.
  Outcome<data::SettingsRecord> edit() {
    Outcome<data::SettingsRecord> o = run();
    cat_.settings = o.record;
    return o;
  }

  // The form's message line, for a description.
  ui::DisplayField message_line(int row, int col, ui::Colors colors) {
    return message_field(row, col, colors);
  }

 private:
  data::Catalogue& cat_;
};

}  // namespace kv::engine
