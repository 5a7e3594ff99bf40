// The prompt frame: the small windows that ask for a value or two and then go on (the
// song to find, the category or medium of a report, the output device, the colour mode,
// the copy's confirmation).
//
// Fields: an invisible first field, the prompt's own fields (entries, a menu, a choice, a
// confirmation), an invisible last field. Esc back to the first field leaves the prompt;
// Ctrl-Esc leaves it at once; Ctrl-Enter takes every field and passes over them all. A
// field completed forward runs its check (going back with Esc or Up checks nothing); a
// check may keep the user in its field. A confirmation lets only Enter pass: any other
// key beeps and it waits again. Reaching the last field finishes the prompt, after a pass
// over every field that runs every check once more on the final values when the
// description asks for it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/window.hpp"

namespace kv::engine {

// A field of a prompt, completed forward: the check sees it through this.
struct Turn {
  ui::Window& window;
  int field;  // the window's number of the field
  int key;    // the key that completed it; 0 when it completed by itself (a pass)
  void stay() const { window.select(field); }  // the user goes on editing it
};

struct PromptField {
  ui::Element element;
  std::function<void(const Turn&)> check;  // none: nothing to check
};

// A confirmation: a field that waits for one key at (row, col) and shows prompt.
PromptField confirmation(int row, int col, std::string prompt = {},
                         std::optional<ui::Colors> c = {});

struct Prompt {
  ui::WindowSpec screen;          // texts, frames, display fields
  ui::InvisibleField first{0, 0};  // where the invisible first and last fields sit
  std::vector<PromptField> fields;
  ui::InvisibleField last{0, 0};
  bool final_pass = true;       // the last field checks every field once more first
  bool ctrl_esc_leaves = true;  // Ctrl-Esc is registered and leaves at once
  std::function<void(ui::Window&)> opened;   // the window is open (before the first wait)
  std::function<void(ui::Window&)> refresh;  // before every wait, unless a pass is stepping
  std::function<void(const Turn&)> start;    // the first field completed without Esc
  // Keys of the prompt's own, registered besides Ctrl-Enter and Ctrl-Esc: pressed in any
  // field, they call on_key with that field, which is edited next again.
  std::vector<int> keys;
  std::function<void(const Turn&)> on_key;
};

enum class PromptEnd { Left, Finished };

// A prompt's window: open while the object lives, so that a caller can show what it does
// once the prompt has finished (a copy in progress, say).
class PromptWindow {
 public:
  explicit PromptWindow(Prompt p);
  // Runs the prompt until the user leaves it or it finishes.
  PromptEnd run();
  ui::Window& window() { return window_; }

 private:
  int last_field() const { return static_cast<int>(p_.fields.size()) + 2; }

  Prompt p_;
  ui::Window window_;
};

// Opens the prompt, runs it and closes it.
inline PromptEnd run_prompt(Prompt p) { return PromptWindow(std::move(p)).run(); }

}  // namespace kv::engine
