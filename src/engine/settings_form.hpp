// The settings forms: record forms on record 1 of KVDEF, always in change mode.
#pragma once

#include "data/records.hpp"
#include "engine/form.hpp"
#include "engine/session.hpp"

namespace kv::engine {

class SettingsForm : public Form<data::SettingsRecord> {
 public:
  explicit SettingsForm(Description d) : Form(complete(std::move(d))) {}

  // Edits the settings buffer and rewrites record 1: GLO.ACTION 0 after writing, 2 when
  // left without writing (the values taken stay in the buffer for this run).
  void edit() {
    GLO.ACTION = action::Change;
    run();
  }

 private:
  static Description complete(Description d) {
    d.file = &data::KVDEF;
    d.confirm = d.last;  // never reached: a settings form does not delete
    return d;
  }
};

}  // namespace kv::engine
