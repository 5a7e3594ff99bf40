// The page-table browse: the input loop and the page routines.
#pragma once

#include <algorithm>

#include "engine/browse.hpp"
#include "engine/turn.hpp"
#include "ui/typing.hpp"

namespace kv::engine {

template <class R>
void Browse<R>::loop(bool picker, const R& near) {
  picker_ = picker;
  buf_ = near;
  ui::WindowSpec layout = d_.screen;
  layout.add(ui::invisible(d_.fields.row, d_.fields.col));
  layout.add(ui::invisible(d_.fields.row, d_.fields.col));
  ui::ListField rows = ui::list(d_.area.row, d_.area.col, d_.area.rows, d_.area.cols, &bar_,
                              [this] { return static_cast<int>(table_.size()); },
                              ui::Colors{15, 0});
  // A key that moves the bar inside the page ends the search typed so far, as one that
  // moves it past the page's edge does.
  rows.highlight = [this](int) { clear_locator(); };
  layout.add(std::move(rows));
  window_.emplace(std::move(layout));
  gaps_.clear();
  for (int c = d_.area.col; c < d_.area.col + d_.area.cols; ++c) {
    const bool covered = std::any_of(d_.columns.begin(), d_.columns.end(), [c](const auto& l) {
      return c >= l.col && c < l.col + l.width;
    });
    if (covered) continue;
    if (!gaps_.empty() && gaps_.back().col + gaps_.back().cols == c) {
      ++gaps_.back().cols;
    } else {
      gaps_.push_back({c, 1});
    }
  }
  window_->cursor_off();
  bar_ = 1;
  records_ = 1;
  file_.cache(d_.key, 0.25);
  if (d_.first_page == FirstPage::OnEntry) first_page();
  records_ = 1;
  done_ = false;
  opened_ = false;
  pending_.reset();

  while (!done_) {
    refresh();
    show_locator();
    window_->display();
    const int key = wait_turn(*window_, d_.keys);
    const int field = window_->field();
    const bool list_has_control = field == kListField;

    if (std::find(d_.keys.begin(), d_.keys.end(), key) != d_.keys.end()) {
      on_key(key, list_has_control);
      continue;
    }
    if (key == ui::key::CtrlEsc) {
      file_.release_cache();
      table_.release();
      break;
    }
    if (key == ui::key::CtrlEnter && !list_has_control) {
      start_pass(*window_);
      continue;
    }
    switch (field) {
      case 1:
        if (key == ui::key::Esc || records_ == 0) {
          done_ = true;
        } else if (d_.first_page == FirstPage::AfterOpening && !opened_) {
          // The list opens: its own opening, then the first page.
          opened_ = true;
          opening();
          file_.release_cache();
          table_.clear();
          bar_ = 1;
          top_page();
          records_ = 1;
        }
        break;
      case 2:
        if (key == ui::key::Esc) {
          window_->select(1);
          locator_.clear();
          locator_length_ = 0;
          window_->cursor_off();
        } else {
          window_->select(kListField);
          locator_length_ = 0;
          if (d_.locator) window_->cursor_at(d_.locator->row, d_.locator->col);
        }
        break;
      case kListField:
        if (table_.empty()) {
          add_entry(true);
        } else if (!d_.locator || !locator_key(key)) {
          dispatch(key);
        }
        break;
      default:
        break;
    }
  }
  table_.release();
  file_.release_cache();
  window_.reset();
}

template <class R>
void Browse<R>::clear_locator() {
  if (!d_.locator) return;
  locator_length_ = 0;
  locator_.clear();
  show_locator();
  window_->cursor_at(d_.locator->row, d_.locator->col);
}

template <class R>
void Browse<R>::show_locator() {
  if (!d_.locator) return;
  window_->show(d_.locator->row, d_.locator->col, d_.locator->limit, ui::to_utf8(locator_shown()));
}

// The end of what was typed stays in sight: characters at the start give way when the
// text takes more cells than the locator has.
template <class R>
std::u32string_view Browse<R>::locator_shown() const {
  std::u32string_view shown = locator_;
  while (!shown.empty() && ui::cells(shown) > d_.locator->limit) shown.remove_prefix(1);
  return shown;
}

// The locator takes printable characters and Backspace; any other key empties it. A search
// runs only when no further typing is waiting, so fast typing causes one search.
template <class R>
bool Browse<R>::locator_key(int key) {
  const bool typing = ui::key::printable(key) || key == ui::key::Backspace;
  if (ui::key::printable(key)) {
    // An accent typed after its letter makes one character with it.
    locator_.resize(locator_length_);
    const ui::Typed t = ui::typed(locator_.empty() ? 0 : locator_.back(), ui::key::character(key));
    if (t.composed) {
      locator_.back() = t.chars[0];
    } else if (locator_length_ + static_cast<int>(t.chars.size()) <= d_.locator->limit) {
      locator_ += t.chars;
      locator_length_ += static_cast<int>(t.chars.size());
    }
  } else if (key == ui::key::Backspace) {
    if (locator_length_ > 0) {
      --locator_length_;
      locator_.resize(locator_length_);
    }
  } else {
    locator_length_ = 0;
    locator_.clear();
  }
  show_locator();
  window_->cursor_at(d_.locator->row, d_.locator->col + ui::cells(locator_shown()));
  const std::string text = ui::to_utf8(locator_);
  d_.locate_value(buf_, data::trim_right(text));
  if (!typing) return false;
  const int waiting = ui::peek_key();
  if (ui::key::printable(waiting) || waiting == ui::key::Backspace) return true;
  if (locator_length_ > 0) {
    d_.locate_value(buf_, data::trim_right(text));
    file_.set_at(d_.key, buf_);
    if (!file_.next(buf_).ok()) {
      file_.set(d_.key);
      (void)file_.previous(buf_);
    }
    target_ = file_.pointer();
    file_.skip(-1);
    table_.clear();
    page_forward();
  }
  return true;
}

template <class R>
void Browse<R>::dispatch(int key) {
  namespace k = ui::key;
  switch (key) {
    case k::Ins:
      if (!d_.has_form) {
        buf_ = data::cleared<R>();
        break;
      }
      add_entry(false);
      break;
    case k::Enter:
    case k::CtrlEnter: {
      const int32_t recno = highlighted_recno();
      const std::optional<R> rec = load_highlighted();
      if (picker_ && key == k::Enter) {
        picked_ = rec;
        done_ = true;
        return;
      }
      if (rec) {
        if (!d_.has_form) break;
        if (!run_form(Mode::Change, *rec, recno)) break;
        if (!belongs(buf_)) {
          // The changed entry has left the list (a loan ended), as a deleted one does.
          const int bar = bar_;
          refresh_page();
          bar_ = bar;
          break;
        }
      }
      target_ = file_.pointer();
      locate_page();
      break;
    }
    case k::Del: {
      const int32_t recno = highlighted_recno();
      const std::optional<R> rec = load_highlighted();
      if (!rec || !d_.has_form) break;
      if (run_form(Mode::Delete, *rec, recno)) {
        const int bar = bar_;
        refresh_page();
        bar_ = bar;
      }
      break;
    }
    case k::Down:
      after_bottom();
      step_forward();
      if (found_) {
        window_->scroll(d_.area.row, d_.area.col, d_.area.rows, d_.area.cols, 1);
        bar_ = static_cast<int>(table_.size());
        paint_row(bar_);
      }
      break;
    case k::Up:
      before_top();
      step_backward();
      if (found_) {
        window_->scroll(d_.area.row, d_.area.col, d_.area.rows, d_.area.cols, -1);
        bar_ = 1;
        paint_row(1);
      }
      break;
    case k::PgDn:
      after_bottom();
      page_forward();
      break;
    case k::PgUp:
      before_top();
      page_backward();
      break;
    case k::CtrlPgDn:
      end_page();
      bar_ = static_cast<int>(table_.size());
      break;
    case k::CtrlPgUp:
      top_page();
      bar_ = 1;
      break;
    default:
      break;
  }
}

template <class R>
void Browse<R>::add_entry(bool from_empty_list) {
  if (!d_.has_form) {
    if (from_empty_list) {
      records_ = 0;
      window_->select(1);
    }
    return;
  }
  // A cleared record with the new entry's values.
  R fresh = data::cleared<R>();
  fill_new(fresh);
  const Outcome<R> o = form(Mode::Add, fresh, 0);
  if (!o.abandoned()) {
    pending_ = Pending{};
    buf_ = o.record;
  }
  if (from_empty_list) {
    target_ = o.recno;
    top_page();
    if (table_.empty()) {
      records_ = 0;
      window_->select(1);
    }
  } else if (!o.abandoned()) {
    target_ = o.recno;
    locate_page();
  } else {
    rebuild_page();
  }
}

template <class R>
bool Browse<R>::run_form(Mode mode, const R& rec, int32_t recno) {
  const Entry* shown = highlighted();
  std::optional<R> before;
  if (shown) before = shown->rec;
  const Outcome<R> o = form(mode, rec, recno);
  if (o.abandoned()) {
    rebuild_page();
    return false;
  }
  buf_ = o.record;
  if (mode == Mode::Delete || (mode == Mode::Change && !belongs(o.record))) {
    stored(before ? &*before : nullptr, nullptr);
  } else {
    pending_ = Pending{std::move(before)};
  }
  return true;
}

template <class R>
void Browse<R>::locate(int32_t recno, const R& rec) {
  buf_ = rec;
  target_ = recno;
  locate_page();
}

template <class R>
void Browse<R>::first_page() {
  if (picker_) {
    // At the first entry from near's key value on: the record the file read last is
    // nobody's current one.
    file_.set_at(d_.key, buf_);
    target_ = file_.next(buf_).ok() ? file_.pointer() : 0;
    locate_page();
  } else {
    bar_ = 1;
    top_page();
  }
}

template <class R>
void Browse<R>::position_start() {
  file_.set(d_.key);
}

template <class R>
void Browse<R>::position_end() {
  file_.set(d_.key);
}

template <class R>
void Browse<R>::top_page() {
  table_.clear();  // paint_page blanks every row the page does not fill
  position_start();
  for (int i = 0; i < page(); ++i) {
    step_forward();
    if (!found_) break;
  }
  bar_ = 1;
  paint_page();
}

template <class R>
void Browse<R>::end_page() {
  const int bar = bar_;
  table_.clear();
  position_end();
  for (int i = 0; i < page(); ++i) {
    step_backward();
    if (!found_) break;
  }
  bar_ = bar;
  paint_page();
}

template <class R>
void Browse<R>::page_forward() {
  const bool was_empty = table_.empty();
  for (int i = 0; i < page(); ++i) {
    step_forward();
    if (!found_) {
      if (was_empty) {
        end_page();
        return;
      }
      break;
    }
  }
  paint_page();
}

template <class R>
void Browse<R>::page_backward() {
  for (int i = 0; i < page(); ++i) {
    step_backward();
    if (!found_) break;
  }
  paint_page();
}

// From the first entry as the file holds it now (a rename may have moved it along the
// key), or as the page showed it when it is gone or no longer belongs to the list.
template <class R>
void Browse<R>::refresh_page() {
  if (table_.empty()) {
    top_page();
    return;
  }
  const Entry& front = table_.front();
  R now = front.rec;
  buf_ = file_.get(front.recno, now).ok() && belongs(now) ? now : front.rec;
  file_.set_at(d_.key, buf_, front.recno);
  table_.clear();
  page_forward();
}

// A form left without storing its record may still have changed what the page shows,
// through a screen it opened (an artist renamed in its picker): the page is read again.
template <class R>
void Browse<R>::rebuild_page() {
  const int bar = bar_;
  refresh_page();
  bar_ = bar;
}

template <class R>
void Browse<R>::locate_page() {
  file_.set_at(d_.key, buf_, target_);
  if (target_ == 0) {
    // Nothing from buf_'s value on: no entry to highlight (the last page shows).
    target_ = file_.next(buf_).ok() ? file_.pointer() : 0;
    file_.skip(-1);
  }
  table_.clear();
  page_forward();
}

// after_bottom and before_top: the sequence at the last (first) entry, read once, so
// that the next read in the same direction returns the entry after (before) it.
template <class R>
void Browse<R>::read_past(bool forward) {
  if (table_.empty()) return;
  const Entry& edge = forward ? table_.back() : table_.front();
  buf_ = edge.rec;
  file_.set_at(d_.key, buf_, edge.recno);
  (void)(forward ? file_.next(buf_) : file_.previous(buf_));
}

// step_forward and step_backward: one entry read and added at that end of the page table,
// which drops the entry at the other end when it holds more than a page.
template <class R>
void Browse<R>::step(bool forward) {
  found_ = 0;
  if (d_.distinct && !table_.empty()) {
    // Past every record of the edge entry's value, wherever among them the sequence is.
    const Entry& edge = forward ? table_.back() : table_.front();
    file_.set_at(d_.key, edge.rec, forward ? INT32_MAX : 0);
  }
  if (forward ? file_.at_end() : file_.at_start()) return;
  data::Status read = forward ? file_.next(buf_) : file_.previous(buf_);
  if (d_.distinct && !forward && read.ok()) {
    // The value's first record, as a step forward finds it: the same spelling either way.
    file_.set_at(d_.key, buf_, 0);
    read = file_.next(buf_);
  }
  if (!read.ok() || !belongs(buf_)) return;
  found_ = 1;
  forward ? table_.push_back(buf_, file_.pointer()) : table_.push_front(buf_, file_.pointer());
  if (static_cast<int>(table_.size()) > page()) forward ? table_.pop_front() : table_.pop_back();
}

// A row without an entry is blanked; a row with one gets its columns, each of which
// writes all its cells, and blanks in the cells of the area between them.
template <class R>
void Browse<R>::paint_row(int i) {
  const int row = d_.area.row + i - 1;
  if (i < 1 || i > static_cast<int>(table_.size())) {
    window_->blank(row, d_.area.col, 1, d_.area.cols);
    return;
  }
  for (const Gap& g : gaps_) window_->blank(row, g.col, 1, g.cols);
  const Entry& e = table_[i - 1];
  for (const auto& c : d_.columns) {
    const std::string text = c.text(e.rec);
    // Laid out in the column's cells, so that wide characters never push the next column.
    window_->show(row, c.col, c.width, text);
  }
}

template <class R>
void Browse<R>::paint_page() {
  int bar = bar_;
  for (int i = 1; i <= page(); ++i) {
    paint_row(i);
    if (i <= static_cast<int>(table_.size()) && table_[i - 1].recno == target_) {
      bar = i;
      if (pending_) {
        stored(pending_->before ? &*pending_->before : nullptr, &table_[i - 1].rec);
        pending_.reset();
      }
    }
  }
  bar_ = bar;
  target_ = 0;
  pending_.reset();  // a target no page showed has nothing more to tell
  buf_ = data::cleared<R>();
}

template <class R>
std::optional<R> Browse<R>::load_highlighted() {
  const Entry* e = highlighted();
  R rec = e ? e->rec : data::cleared<R>();
  if (!file_.get(e ? e->recno : 0, rec).ok()) return std::nullopt;
  return rec;
}

}  // namespace kv::engine
