// The accept loop: which field is edited, how it completes and where the loop goes next.
#include <algorithm>
#include <exception>
#include <string>

#include "ui/help.hpp"
#include "ui/keys.hpp"
#include "ui/stop.hpp"
#include "ui/window_impl.hpp"

namespace kv::ui {

std::optional<Outcome> completion(int k) {
  if (k == key::Enter || k == key::Down || k == key::Tab) return Outcome::Forward;
  if (k == key::Esc || k == key::Up || k == key::ShiftTab) return Outcome::Backward;
  return std::nullopt;
}

int Surface::read_key() {
  for (;;) {
    const int k = ask();
    if (k == key::F1) {
      show_help(help);
      continue;
    }
    return k;
  }
}

bool Surface::registered(int k) const {
  return std::find(keys.begin(), keys.end(), k) != keys.end();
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
  Field& e = m.input(f);

  if (m.all_pass && !e.blank_required()) {
    e.take();
    if (const auto c = e.choice_after(nullptr)) m.choice = *c;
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

  Result r;
  if (e.width() == 0) {
    // Zero width: completes at once with the last key code.
    const int k = last_key();
    r = {k == key::Esc ? Outcome::Backward : Outcome::Forward, k};
  } else {
    // A failure nobody foresaw is shown in the stop box; Enter goes on editing the field
    // where it was, with what was typed so far.
    e.arrive();
    for (;;) {
      try {
        r = e.edit(m);
        break;
      } catch (const std::exception& x) {
        stop(std::string("Unexpected Error: ") + x.what());
      }
    }
  }
  e.draw(m);
  m.keycode = r.key;
  switch (r.outcome) {
    case Outcome::Registered:
    case Outcome::Stay:
      m.next = f;
      return;
    case Outcome::Forward:
      e.take();
      m.next = f == n ? 1 : f + 1;
      break;
    case Outcome::Backward:
      e.take();
      m.next = std::max(f - 1, 1);
      break;
  }
  if (const auto c = e.choice_after(&r)) m.choice = *c;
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
std::string Window::refused(int f) const {
  return f >= 1 && f <= impl_->count() ? impl_->input(f).refused() : std::string();
}

void Window::register_key(int k) {
  if (!impl_->registered(k)) impl_->keys.push_back(k);
}

void Window::clear_keys() { impl_->keys.clear(); }

}  // namespace kv::ui
