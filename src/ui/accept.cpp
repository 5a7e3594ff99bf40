// The accept loop: which field is edited, how it completes and where the loop goes next.
#include <algorithm>

#include "ui/help.hpp"
#include "ui/keys.hpp"
#include "ui/window_impl.hpp"

namespace kv::ui {

int Window::Impl::read_key() {
  for (;;) {
    const int k = ask();
    if (k == key::F1) {
      show_help(layout.help);
      continue;
    }
    return k;
  }
}

bool Window::Impl::registered(int k) const {
  return std::find(keys.begin(), keys.end(), k) != keys.end();
}

Result Window::Impl::edit(int f) {
  const Element& e = input(f);
  if (field_width(e) == 0) {
    // Zero width: completes at once with the last key code.
    const int k = last_key();
    return {k == key::Esc ? Outcome::Backward : Outcome::Forward, k};
  }
  switch (e.kind) {
    case ElementKind::Entry:
    case ElementKind::Memo:
      return edit_text(f);
    case ElementKind::Number:
      return edit_number(f);
    case ElementKind::Time:
      return edit_time(f);
    case ElementKind::Length:
      return edit_picture(f);
    case ElementKind::Menu:
      return edit_menu(f);
    case ElementKind::Choice:
      return edit_choice(f);
    case ElementKind::List:
      return edit_list(f);
    case ElementKind::Pause:
      return edit_pause(f);
    default:
      return {Outcome::Forward, 0};
  }
}

Result Window::Impl::edit_pause(int f) {
  draw_field(f);
  const int k = read_key();
  if (registered(k)) return {Outcome::Registered, k};
  return {k == key::Esc || k == key::Up ? Outcome::Backward : Outcome::Forward, k};
}

void Window::accept() {
  Impl& m = *impl_;
  const int n = m.count();
  if (n == 0) {
    // A window without fields: accept waits for one key.
    m.field = 0;
    m.keycode = m.read_key();
    return;
  }
  const int f = std::clamp(m.next, 1, n);
  m.field = f;
  const Element& e = m.input(f);

  if (m.all_pass && !m.blank_required(f)) {
    m.take_field(f);
    if (e.kind == ElementKind::Menu) m.choice = m.st(f).item;
    if (e.kind == ElementKind::Choice) m.choice = m.st(f).item;
    set_last_key(0);
    m.keycode = 0;
    m.next = f + 1;
    if (f == n) {
      m.all_pass = false;
      m.next = 1;
    }
    return;
  }
  m.all_pass = false;

  const Result r = m.edit(f);
  m.draw_field(f);
  m.keycode = r.key;
  switch (r.outcome) {
    case Outcome::Registered:
      m.next = f;
      return;
    case Outcome::Stay:
      m.next = f;
      return;
    case Outcome::Forward:
      m.take_field(f);
      m.next = f == n ? 1 : f + 1;
      break;
    case Outcome::Backward:
      m.take_field(f);
      m.next = std::max(f - 1, 1);
      break;
  }
  if (e.kind == ElementKind::Menu)
    m.choice = r.outcome == Outcome::Forward && r.key != key::Esc ? m.st(f).item : 0;
  if (e.kind == ElementKind::Choice) m.choice = m.st(f).item;
}

void Window::select(int f) {
  impl_->next = f;
  impl_->all_pass = false;
}

void Window::select_all() { impl_->all_pass = true; }

int Window::field() const { return impl_->field; }
int Window::keycode() const { return impl_->keycode; }
int Window::choice() const { return impl_->choice; }
int Window::next_field() const { return impl_->next; }
int Window::fields() const { return impl_->count(); }

void Window::register_key(int k) {
  if (!impl_->registered(k)) impl_->keys.push_back(k);
}

void Window::clear_keys() { impl_->keys.clear(); }

}  // namespace kv::ui
