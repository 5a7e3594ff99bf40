// The record form that every add/change/delete screen of the catalogue follows.
//
// Fields: an invisible first field, the entries, an invisible last field and a delete
// confirmation that waits for one key. Reaching the last field starts a pass through
// all fields (so every check runs once more on the final values); when that pass comes
// back to the last field without a key being pressed, the record is written by the
// action code (1 add, 2 change, 3 delete) and the form returns with action code 0.
// Esc back to the first field, Esc or Up at the delete confirmation, or Ctrl-Esc, leaves
// without writing (action unchanged).
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/file.hpp"
#include "engine/session.hpp"
#include "engine/turn.hpp"
#include "ui/keys.hpp"
#include "ui/screen.hpp"
#include "ui/stop.hpp"
#include "ui/window.hpp"

namespace kv::engine {

template <class R>
class Form {
 public:
  struct Description {
    ui::WindowSpec screen;             // texts, frames, display fields; the form adds its fields
    ui::Element first;                 // the invisible first field
    std::vector<ui::Element> entries;  // fields 2 up
    ui::Element last;                  // the invisible last field
    ui::Element confirm;               // the delete confirmation
    std::vector<int> keys;             // registered besides Ctrl-Enter and Ctrl-Esc
    data::File<R>* file = nullptr;
  };

  explicit Form(Description d) : d_(std::move(d)) {}
  virtual ~Form() = default;

  void run();

 protected:
  virtual void refresh() {}                 // before a wait, besides the display fields
  virtual void check(int /*field*/) {}      // an entry completed
  virtual void on_key(int /*key*/) {}       // a registered key of the form's own
  virtual void start_delete() { window().select(confirm_field()); }
  virtual void after_delete() {}            // the record was deleted
  // The record was rewritten: what goes with the change is written here, in the same
  // atomic unit. Returns the stop-box text of a failure (the unit then rolls back).
  virtual std::string after_change() { return {}; }
  virtual void written() {}                 // the write is on disk; the form closes next

  ui::Window& window() { return *window_; }
  // A check refuses the value of field: the message on the message line, a beep, and the
  // user goes on editing the field (a final pass stops there).
  void refuse(int field, std::string_view message) {
    GLO.MESSAGE = message;
    window_->select(field);
    ui::beep();
  }
  int first_entry() const { return 2; }
  int last_field() const { return static_cast<int>(d_.entries.size()) + 2; }
  int confirm_field() const { return last_field() + 1; }
  int mode() const { return mode_; }

 private:
  void write();

  Description d_;
  std::optional<ui::Window> window_;
  int validated_ = 0;
  int mode_ = 0;
  bool done_ = false;
};

template <class R>
void Form<R>::run() {
  validated_ = 0;
  mode_ = GLO.ACTION;
  ui::WindowSpec layout = d_.screen;
  layout.add(d_.first);
  for (const auto& e : d_.entries) layout.add(e);
  layout.add(d_.last);
  layout.add(d_.confirm);
  window_.emplace(std::move(layout));
  window_->cursor_off();
  window_->display();
  done_ = false;

  while (!done_) {
    ui::Window& w = *window_;
    const bool stepping = w.field() > 1 && w.keycode() == 0 && w.next_field() > w.field();
    if (!stepping) {
      refresh();
      w.display();
    }
    const int key = wait_turn(w, d_.keys);
    const int field = w.field();
    if (key != 0) validated_ = 0;

    if (std::find(d_.keys.begin(), d_.keys.end(), key) != d_.keys.end()) {
      on_key(key);
      continue;
    }
    if (key == ui::key::CtrlEsc) break;
    SETMEMMSG();
    if (key == ui::key::CtrlEnter) {
      start_pass(w);
      continue;
    }
    if (field == 1) {
      if (key == ui::key::Esc) break;
      if (mode_ == action::Delete) start_delete();
    } else if (field == last_field()) {
      // A delete is written at once; anything else after a pass over every field.
      if (mode_ == action::Delete || checked_all(w, first_entry(), validated_)) write();
    } else if (field == confirm_field()) {
      if (key == ui::key::Esc || key == ui::key::Up) break;  // leaves without deleting
      if (confirmed(key)) {
        if (GLO.ACTION == action::Done) break;  // the entry is in use: nothing to delete
        w.select(last_field());
      } else {
        w.select(confirm_field());
      }
    } else if (key != ui::key::Esc && key != ui::key::Up) {
      check(field);  // going back to an earlier field checks nothing
    }
  }
  window_.reset();
}

template <class R>
void Form<R>::write() {
  data::File<R>& f = *d_.file;
  const char* op = "";
  switch (mode_) {
    case action::Add:
      f.add();
      op = "Adding to ";
      break;
    case action::Change: {
      // The record and what follows it (the titles naming a renamed lookup entry) change
      // together or not at all.
      op = "Changing ";
      std::string failure;
      {
        data::AtomicUnit unit;
        f.put();
        if (f.error_code() == 0) {
          failure = after_change();
          if (failure.empty() && !unit.commit().ok()) {
            failure = "Error: " + unit.error_text() + " " + op + f.name();
          }
        }
      }
      if (!failure.empty()) {
        ui::stop(failure);
        GLO.ACTION = action::Done;
        done_ = true;
        return;
      }
      break;
    }
    case action::Delete: {
      // The record and whatever goes with it (a title's songs) leave together or not at all.
      op = "Deleting from ";
      data::AtomicUnit unit;
      f.remove();
      if (f.error_code() == 0) {
        after_delete();
        if (!unit.commit().ok()) {
          ui::stop("Error: " + unit.error_text() + " " + op + f.name());
          GLO.ACTION = action::Done;
          done_ = true;
          return;
        }
      }
      break;
    }
    default:
      return;
  }
  if (f.error_code() == data::CREATES_DUPLICATE_KEY) {
    GLO.MESSAGE = f.error_text();
    window_->select(first_entry());
    return;
  }
  if (f.error_code() != 0) {
    ui::stop("Error: " + f.error_text() + " " + op + f.name());
  } else {
    written();
  }
  GLO.ACTION = action::Done;
  done_ = true;
}

}  // namespace kv::engine
