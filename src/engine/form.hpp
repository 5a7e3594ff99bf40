// The record form that every add/change/delete screen of the catalogue follows.
//
// A form is opened on a record of its own (a copy it owns until it writes) in a mode: add,
// change or delete. Fields: an invisible first field, the entries, an invisible last field
// and a delete confirmation that waits for one key. Reaching the last field starts a pass
// through all fields (so every check runs once more on the final values); when that pass
// comes back to the last field without a key being pressed, the record is written as the
// mode says and the form returns what it did. Esc back to the first field, Esc or Up at
// the delete confirmation, or Ctrl-Esc, leaves without writing (Abandoned). A field left
// with a text that is no value (ui::Field::refused()) is refused as a check refuses: why,
// on the message line, a beep, and the cursor back in the field, which keeps the text.
//
// A form whose record its caller writes (a part of the caller's record, edited on a screen
// of its own) says so in its description: its final pass then writes nothing and returns
// the record as edited (Edited). Such a form is opened to add or to change.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/centre.hpp"
#include "data/file.hpp"
#include "data/table.hpp"
#include "engine/outcome.hpp"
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
    std::vector<ui::Element> entries;  // fields 2 up, bound to the form's record()
    ui::Element last;                  // the invisible last field
    ui::Element confirm;               // the delete confirmation
    std::vector<int> keys;             // registered besides Ctrl-Enter and Ctrl-Esc
    bool writes = true;                // false: the caller writes the record (Edited)
  };

  // A form on record (number recno in file; 0 for an add). The derived form describes
  // its screen with describe() once the record is in place.
  Form(data::File<R>& file, Mode mode, R record, int32_t recno = 0)
      : file_(file), record_(std::move(record)), recno_(recno), mode_(mode) {}
  virtual ~Form() = default;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  Outcome<R> run();

 protected:
  void describe(Description d) { d_ = std::move(d); }

  virtual void refresh() {}                 // before a wait, besides the display fields
  virtual void check(int /*field*/) {}      // an entry completed
  virtual void on_key(int /*key*/) {}       // a registered key of the form's own
  virtual void start_delete() { window().select(confirm_field()); }
  // The record was deleted: what goes with it is deleted here, in the same atomic unit.
  virtual void after_delete() {}
  // The record was added (recno() is its number now) or rewritten: what goes with it is
  // written here, in the same atomic unit. Returns the stop-box text of a failure (the
  // unit then rolls back: nothing of the add or the change is stored).
  virtual std::string after_add() { return {}; }
  virtual std::string after_change() { return {}; }
  virtual void written() {}                 // the write is on disk; the form closes next

  R& record() { return record_; }
  const R& record() const { return record_; }
  int32_t recno() const { return recno_; }
  data::File<R>& file() { return file_; }
  ui::Window& window() { return *window_; }
  // A check refuses the value of field: the message on the message line, a beep, and the
  // user goes on editing the field (a final pass stops there).
  void refuse(int field, std::string_view message) {
    message_ = message;
    window_->select(field);
    ui::beep();
  }
  // The message line: the mode's message, or what a check or the form said since.
  void say(std::string_view message) { message_ = message; }
  void say_mode() { message_ = mode_message(mode_); }
  // The delete cannot go on (the entry is in use): the message stays, and the
  // confirmation leaves the form.
  void refuse_delete(std::string_view message) {
    message_ = message;
    delete_refused_ = true;
  }
  // The message line's display field: the message centred in its 30 characters.
  ui::DisplayField message_field(int row, int col, ui::Colors colors) {
    return ui::show(row, col, 30, [this] { return base::centre(message_, 30); }, colors);
  }
  // Whether another record of the file holds the record's value of key.
  bool duplicate(data::KeyId key) { return file_.duplicate(key, record_, recno_); }
  int first_entry() const { return 2; }
  int last_field() const { return static_cast<int>(d_.entries.size()) + 2; }
  int confirm_field() const { return last_field() + 1; }
  Mode mode() const { return mode_; }

 private:
  void write();
  void finish(Done done) {
    outcome_.done = done;
    finished_ = true;
  }

  data::File<R>& file_;
  R record_;
  int32_t recno_;
  Mode mode_;
  Description d_;
  std::optional<ui::Window> window_;
  std::string message_;
  Outcome<R> outcome_;
  int validated_ = 0;
  bool delete_refused_ = false;
  bool finished_ = false;
};

template <class R>
Outcome<R> Form<R>::run() {
  validated_ = 0;
  message_ = mode_message(mode_);
  ui::WindowSpec layout = d_.screen;
  layout.add(d_.first);
  for (const auto& e : d_.entries) layout.add(e);
  layout.add(d_.last);
  layout.add(d_.confirm);
  window_.emplace(std::move(layout));
  window_->cursor_off();
  window_->display();
  finished_ = false;
  outcome_ = Outcome<R>{};

  while (!finished_) {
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
    if (!delete_refused_) message_ = mode_message(mode_);
    if (key == ui::key::CtrlEnter) {
      start_pass(w);
      continue;
    }
    if (field == 1) {
      if (key == ui::key::Esc) break;
      if (mode_ == Mode::Delete) start_delete();
    } else if (field == last_field()) {
      // A delete is written at once; anything else after a pass over every field.
      if (mode_ == Mode::Delete || checked_all(w, first_entry(), validated_)) write();
    } else if (field == confirm_field()) {
      if (key == ui::key::Esc || key == ui::key::Up) break;  // leaves without deleting
      if (confirmed(key)) {
        if (delete_refused_) break;  // the entry is in use: nothing to delete
        w.select(last_field());
      } else {
        w.select(confirm_field());
      }
    } else if (key != ui::key::Esc && key != ui::key::Up) {
      // Going back to an earlier field checks nothing. A field that shows no value for
      // its variable (a time whose seconds pass 59) is refused before any check of its own.
      if (const std::string why = w.refused(field); !why.empty()) {
        refuse(field, why);
      } else {
        check(field);
      }
    }
  }
  window_.reset();
  outcome_.record = record_;
  outcome_.recno = recno_;
  return outcome_;
}

template <class R>
void Form<R>::write() {
  if (!d_.writes) {
    finish(Done::Edited);
    return;
  }
  data::File<R>& f = file_;
  const char* op = "";
  data::Status status;
  Done done = Done::Abandoned;
  // The record and what follows it (a title's details, the titles naming a renamed lookup
  // entry) are stored together or not at all: the stop-box text of what failed after the
  // record's own write, "" when nothing did.
  const auto with_followers = [&](auto&& write_record, auto&& follow) {
    std::string failure;
    data::AtomicUnit unit(file_.table().store());
    status = write_record();
    if (!status.ok()) return failure;
    failure = follow();
    if (failure.empty()) {
      if (const data::Status s = unit.commit(); !s.ok()) {
        failure = "Error: " + s.text() + " " + op + f.name();
      }
    }
    return failure;
  };
  switch (mode_) {
    case Mode::Add: {
      op = "Adding to ";
      const std::string failure = with_followers(
          [&] {
            const data::Status added = f.add(record_);
            if (added.ok()) recno_ = f.pointer();
            return added;
          },
          [&] { return after_add(); });
      if (!failure.empty()) {
        recno_ = 0;  // rolled back: nothing was added
        ui::stop(failure);
        finish(Done::Failed);
        return;
      }
      done = Done::Added;
      break;
    }
    case Mode::Change: {
      op = "Changing ";
      const std::string failure =
          with_followers([&] { return f.put(recno_, record_); }, [&] { return after_change(); });
      if (!failure.empty()) {
        ui::stop(failure);
        finish(Done::Failed);
        return;
      }
      done = Done::Changed;
      break;
    }
    case Mode::Delete: {
      // The record and whatever goes with it (a title's songs) leave together or not at all.
      op = "Deleting from ";
      data::AtomicUnit unit(file_.table().store());
      status = f.remove(recno_);
      if (status.ok()) {
        after_delete();
        if (const data::Status s = unit.commit(); !s.ok()) {
          ui::stop("Error: " + s.text() + " " + op + f.name());
          finish(Done::Failed);
          return;
        }
      }
      done = Done::Deleted;
      break;
    }
  }
  if (status.code() == data::CREATES_DUPLICATE_KEY) {
    message_ = status.text();
    window_->select(first_entry());
    return;
  }
  if (!status.ok()) {
    ui::stop("Error: " + status.text() + " " + op + f.name());
    finish(Done::Failed);
    return;
  }
  written();
  finish(done);
}

}  // namespace kv::engine
