// The stop box.
#include "ui/stop.hpp"

#include <algorithm>
#include <optional>

#include "ui/keys.hpp"
#include "ui/window.hpp"
#include "ui/wrap.hpp"

namespace kv::ui {

namespace {

constexpr std::string_view kTitle = "Program Stop  ";
constexpr std::string_view kPrompt = "Press Esc to quit program, Enter to continue";

// Holds the end that stop_later() caught until end_if_asked() throws it; empty while none is
// pending.
std::optional<ProgramEnd>& asked_end() {
  static std::optional<ProgramEnd> end;
  return end;
}

}  // namespace

// Returns on Enter and throws ProgramEnd on Esc; other keys beep and the wait goes on. An end
// already pending is thrown by the first ask(), before a key is read.
void stop(std::string_view text, std::string_view reason) {
  constexpr int kInner = kCols - 6;
  const std::u32string chars = screen_chars(text);
  const auto lines = wrap(chars, kInner);
  int widest = static_cast<int>(kPrompt.size());
  for (const auto& l : lines) widest = std::max(widest, cells(l));
  // The 44-character prompt is the least width, so the box has at least 50 columns, where the
  // prompt starts at (50 - 44) / 2 + 1 = 4.
  const int cols = widest + 6;
  const int rows = static_cast<int>(lines.size()) + 6;
  const auto centre = [&](std::size_t len) { return (cols - static_cast<int>(len)) / 2 + 1; };
  const auto centre_cells = [&](const std::u32string& l) { return (cols - cells(l)) / 2 + 1; };

  WindowSpec layout;
  layout.rows = rows;
  layout.cols = cols;
  layout.colors = Colors{15, 4};
  layout.add(frame(1, 1, rows, cols))
      .add(ui::text(2, centre(kTitle.size()), std::string(kTitle), Colors{14, 4}));
  for (std::size_t i = 0; i < lines.size(); ++i)
    layout.add(ui::text(4 + static_cast<int>(i), centre_cells(lines[i]), to_utf8(lines[i])));
  layout.add(ui::text(rows - 1, centre(kPrompt.size()), std::string(kPrompt)));
  Window box(std::move(layout));
  cursor_off();
  for (;;) {
    const int k = ask();
    if (k == key::Esc) throw ProgramEnd{1, std::string(reason.empty() ? text : reason)};
    if (k == key::Enter) return;
    beep();
  }
}

// Does not let ProgramEnd out: the end is kept, and the next ask() throws it.
void stop_later(std::string_view text, std::string_view reason) {
  try {
    stop(text, reason);
  } catch (const ProgramEnd& end) {
    asked_end() = end;
  }
}

void end_if_asked() {
  if (auto& end = asked_end()) {
    // Copied and cleared before the throw, which leaves the function; otherwise every later ask()
    // would throw again.
    const ProgramEnd e = *end;
    end.reset();
    throw e;
  }
}

}  // namespace kv::ui
