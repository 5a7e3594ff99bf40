// Text entries and memos: what they show, and the editing of their text.
#include <algorithm>

#include "ui/keys.hpp"
#include "base/utf8.hpp"
#include "ui/window_impl.hpp"

namespace kv::ui {

namespace {

std::size_t content_end(std::u32string_view t) {
  const auto last = t.find_last_not_of(U' ');
  return last == std::u32string_view::npos ? 0 : last + 1;
}

// The characters of UTF-8 text as stored, one for each character screen_chars() shows;
// only bytes that are not UTF-8 become placeholders.
std::u32string raw_chars(std::string_view text) {
  std::u32string out;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = base::utf8::next(text, pos);
    out += c == base::utf8::kInvalid ? kPlaceholder : c;
  }
  return out;
}

}  // namespace

TextField::TextField(int row, int col, int width, int lines, TextVar var, bool required,
                     std::optional<Colors> c)
    : Kind(row, col, c), width_(width), lines_(lines), var_(std::move(var)) {
  this->required = required;
}

TextField entry(int row, int col, int width, TextVar var, bool required, std::optional<Colors> c) {
  return TextField(row, col, width, 1, std::move(var), required, c);
}

TextField memo(int row, int col, int lines, int width, TextVar var, std::optional<Colors> c) {
  return TextField(row, col, width, lines, std::move(var), false, c);
}

void TextField::draw(Surface& s) {
  const int w = width();
  if (w == 0) return;
  for (int line = 0; line < height(); ++line) {
    const std::size_t from = static_cast<std::size_t>(line) * w;
    if (from >= state_.text.size()) break;
    s.put(row + line, col, std::u32string_view(state_.text).substr(from, w), drawn_colors(colors));
  }
}

void TextField::display(Surface& s) {
  state_.original_text = var_.get ? var_.get() : std::string();
  state_.text = screen_chars(state_.original_text);
  state_.text.resize(static_cast<std::size_t>(width()) * height(), U' ');
  state_.raw = raw_chars(state_.original_text);
  state_.raw.resize(state_.text.size(), U' ');
  state_.shown = state_.text;
  draw(s);
}

void TextField::take() {
  if (!var_.set || width() == 0) return;
  if (state_.text == state_.shown) {
    var_.set(state_.original_text);
  } else {
    const auto end = state_.raw.find_last_not_of(U' ');
    var_.set(to_utf8(state_.raw.substr(0, end == std::u32string::npos ? 0 : end + 1)));
  }
}

bool TextField::empty() const { return state_.text.find_first_not_of(U' ') == std::u32string::npos; }

// A control character typed into an entry that takes them: Ctrl-A to Ctrl-Z as they come,
// and after Ctrl-V the character of the next key, also of those that otherwise edit or
// complete (Esc, Enter, Tab, Backspace, Ctrl-Enter, Ctrl-Esc). 0 for any other key.
char32_t TextField::control_character(Surface& w, int k) {
  if (k == kQuoteKey) {
    switch (const int next = w.read_key()) {
      case key::Esc:
        return 0x1B;
      case key::Enter:
        return 0x0D;
      case key::Tab:
        return 0x09;
      case key::Backspace:
        return 0x08;
      case key::CtrlEnter:
        return 0x0A;
      case key::CtrlEsc:
        return 0x18;
      default:
        return next >= 1 && next < 32 ? static_cast<char32_t>(next) : 0;
    }
  }
  return k >= 1 && k < 32 ? static_cast<char32_t>(k) : 0;
}

Result TextField::edit(Surface& window) {
  TextField& e = *this;
  State& s = state_;
  const bool memo = lines_ > 1;
  const std::size_t w = width();
  const std::size_t lines = height();
  const std::size_t total = w * lines;
  s.text.resize(total, U' ');
  s.raw.resize(total, U' ');
  std::size_t pos = 0;
  CursorGuard guard;
  for (;;) {
    draw(window);
    const std::size_t at = std::min(pos, total - 1);
    window.cursor_at(e.row + static_cast<int>(at / w), e.col + static_cast<int>(at % w));
    const int k = window.read_key();
    if (window.registered(k)) return {Outcome::Registered, k};
    const std::size_t line = at / w;
    const std::size_t end = content_end(s.text);
    if (memo && k == key::Up && line > 0) {
      pos -= w;
      continue;
    }
    if (memo && k == key::Down && line + 1 < lines) {
      pos = std::min(pos + w, std::max(end, (line + 1) * w));
      continue;
    }
    if (const auto o = completion(k)) {
      if (*o == Outcome::Forward && blank_required()) {
        beep();
        continue;
      }
      return {*o, k};
    }
    switch (k) {
      case key::Left:
        if (pos > 0) --pos;
        break;
      case key::Right:
        if (pos < end) ++pos;
        break;
      case key::Home:
        pos = memo ? line * w : 0;
        break;
      case key::End:
        pos = memo ? line * w + content_end(std::u32string_view(s.text).substr(line * w, w)) : end;
        break;
      case key::Backspace:
        if (pos > 0) {
          s.text.erase(--pos, 1);
          s.text.push_back(U' ');
          s.raw.erase(pos, 1);
          s.raw.push_back(U' ');
        }
        break;
      case key::Del:
        if (pos < total) {
          s.text.erase(pos, 1);
          s.text.push_back(U' ');
          s.raw.erase(pos, 1);
          s.raw.push_back(U' ');
        }
        break;
      default: {
        const char32_t c = e.controls ? control_character(window, k) : 0;
        if (c == 0 && !key::printable(k)) break;
        const char32_t typed = c != 0 ? c : key::character(k);
        if ((c == 0 && !printable(typed)) || s.text.back() != U' ') {
          beep();  // not a single-width character, or no room left
          break;
        }
        s.text.insert(pos, 1, c != 0 ? kPlaceholder : typed);
        s.text.pop_back();
        s.raw.insert(pos++, 1, typed);
        s.raw.pop_back();
        break;
      }
    }
  }
}

}  // namespace kv::ui
