// The pause field: waits for one key and completes with it.
#include "ui/keys.hpp"
#include "ui/window_impl.hpp"

namespace kv::ui {

// Shows a prompt and ends on the first key read, whatever it is. The key decides the direction and
// is handed back in the result; no variable is involved.
PauseField::PauseField(int row, int col, std::string prompt, std::optional<Colors> c)
    : Kind(row, col, c), prompt_(std::move(prompt)) {}

PauseField pause(int row, int col, std::string prompt, std::optional<Colors> c) {
  return PauseField(row, col, std::move(prompt), c);
}

void PauseField::draw(Surface& s) { s.put(row, col, screen_chars(prompt_), drawn_colors(colors)); }

Result PauseField::edit(Surface& window) {
  draw(window);
  const int k = window.read_key();
  // Tested first, so a registered Esc or Up ends as Registered and not as Backward.
  if (window.registered(k)) return {Outcome::Registered, k};
  return {k == key::Esc || k == key::Up ? Outcome::Backward : Outcome::Forward, k};
}

InvisibleField invisible(int row, int col) { return InvisibleField(row, col); }

}  // namespace kv::ui
