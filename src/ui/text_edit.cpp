// Text entries and memos: what they show, and the editing of their text.
#include <algorithm>
#include <utility>

#include "base/nfc.hpp"
#include "base/utf8.hpp"
#include "ui/keys.hpp"
#include "ui/typing.hpp"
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

bool g_overwrite = false;

}  // namespace

bool overwrite_mode() { return g_overwrite; }
void set_overwrite_mode(bool on) { g_overwrite = on; }

TextField::TextField(int row, int col, int width, int lines, TextVar var, bool required,
                     std::optional<Colors> c, int capacity)
    : Kind(row, col, c),
      width_(width),
      lines_(lines),
      capacity_(lines > 1 ? width : std::max(width, capacity)),
      var_(std::move(var)) {
  this->required = required;
}

std::size_t TextField::line_chars() const {
  return static_cast<std::size_t>(std::max(capacity_, 0));
}

TextField entry(int row, int col, int width, TextVar var, bool required, std::optional<Colors> c) {
  return TextField(row, col, width, 1, std::move(var), required, c);
}

TextField long_entry(int row, int col, int width, int capacity, TextVar var,
                     std::optional<Colors> c) {
  return TextField(row, col, width, 1, std::move(var), false, c, capacity);
}

TextField memo(int row, int col, int lines, int width, TextVar var, std::optional<Colors> c) {
  return TextField(row, col, width, lines, std::move(var), false, c);
}

void TextField::draw(Surface& s) {
  const int w = width();
  if (w == 0) return;
  const std::size_t n = line_chars();
  for (int line = 0; line < height(); ++line) {
    const std::size_t from = static_cast<std::size_t>(line) * n;
    if (from >= state_.text.size()) break;
    // A line shows as many of its n characters as fit in its w cells.
    const std::size_t view = line == state_.view_line ? state_.view : 0;
    const auto chars = std::u32string_view(state_.text).substr(from, n);
    s.put_field(row + line, col, w, chars.substr(std::min(view, chars.size())),
                drawn_colors(colors));
  }
}

void TextField::display(Surface& s) {
  state_.original_text = var_.get ? var_.get() : std::string();
  state_.text = screen_chars(state_.original_text);
  state_.text.resize(width() == 0 ? 0 : line_chars() * height(), U' ');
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
    // Stored in the normal form C, whatever order the keys came in.
    const auto end = state_.raw.find_last_not_of(U' ');
    var_.set(
        base::nfc(to_utf8(state_.raw.substr(0, end == std::u32string::npos ? 0 : end + 1))));
  }
}

bool TextField::empty() const {
  return state_.text.find_first_not_of(U' ') == std::u32string::npos;
}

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

bool TextField::type_in(std::size_t& pos, char32_t c, bool control) {
  State& s = state_;
  const Typed t = control ? Typed{false, std::u32string(1, c)}
                          : typed(pos > 0 ? s.raw[pos - 1] : 0, c);
  if (!control && !t.composed && !typeable(c)) return false;
  auto shown = [&](char32_t ch) { return !control && printable(ch) ? ch : kPlaceholder; };
  if (t.composed) {
    s.raw[pos - 1] = t.chars[0];
    s.text[pos - 1] = shown(t.chars[0]);
    return true;
  }
  if (pos + t.chars.size() > s.text.size()) return false;  // no place left at the cursor
  if (g_overwrite) {
    for (char32_t ch : t.chars) {
      s.text[pos] = shown(ch);
      s.raw[pos++] = ch;
    }
    return true;
  }
  // Inserting needs blanks at the end to push out as well: a full field whose last
  // character is a blank has a place at the end of its text but none at the cursor.
  const std::size_t last = s.text.find_last_not_of(U' ');
  const std::size_t room = s.text.size() - (last == std::u32string::npos ? 0 : last + 1);
  if (t.chars.size() > room) return false;
  for (char32_t ch : t.chars) {
    s.text.insert(pos, 1, shown(ch));
    s.text.pop_back();
    s.raw.insert(pos++, 1, ch);
    s.raw.pop_back();
  }
  return true;
}

int TextField::follow(std::size_t pos) {
  State& s = state_;
  const auto w = static_cast<std::size_t>(width());
  const std::size_t n = line_chars();
  if (w == 0 || pos >= s.text.size()) return 0;
  const int line = static_cast<int>(pos / n);
  const std::size_t at = pos % n;
  const std::u32string_view chars = std::u32string_view(s.text).substr(line * n, n);
  if (line != s.view_line) s.view = 0;
  s.view_line = line;
  s.view = std::min(s.view, at);
  // The cursor's character must fit whole: drop characters at the start until it does.
  while (s.view < at && cells(chars.substr(s.view, at - s.view + 1)) > static_cast<int>(w))
    ++s.view;
  return cells(chars.substr(s.view, at - s.view));
}

Result TextField::edit(Surface& window) {
  TextField& e = *this;
  State& s = state_;
  const bool memo = lines_ > 1;
  const std::size_t w = line_chars();  // the characters of a line
  const std::size_t lines = height();
  const std::size_t total = w * lines;
  s.text.resize(total, U' ');
  s.raw.resize(total, U' ');
  std::size_t& pos = s.pos;
  // On arrival the cursor stands at the start (the field shows from its first character);
  // the first character typed replaces the whole value.
  auto erase_at = [&](std::size_t at) {
    s.text.erase(at, 1);
    s.text.push_back(U' ');
    s.raw.erase(at, 1);
    s.raw.push_back(U' ');
  };
  CursorGuard guard;
  // A field that is not being edited shows from its first character.
  struct ViewGuard {
    State& s;
    ~ViewGuard() { s.view = 0; }
  } view_guard{s};
  for (;;) {
    set_cursor_shape(g_overwrite ? CursorShape::Block : CursorShape::Line);
    const std::size_t at = std::min(pos, total - 1);
    const int cell = follow(at);
    draw(window);
    window.cursor_at(e.row + static_cast<int>(at / w), e.col + cell);
    const int k = window.read_key();
    if (window.registered(k)) return {Outcome::Registered, k};
    const std::size_t line = at / w;
    const std::size_t end = content_end(s.text);
    if (memo && k == key::Up && line > 0) {
      pos = at - w;  // from where the cursor is shown (after a full memo: its last place)
      s.fresh = false;
      continue;
    }
    if (memo && k == key::Down && line + 1 < lines) {
      pos = std::min(pos + w, std::max(end, (line + 1) * w));
      s.fresh = false;
      continue;
    }
    if (const auto o = completion(k)) {
      if (*o == Outcome::Forward && blank_required()) {
        beep();
        continue;
      }
      return {*o, k};
    }
    const bool fresh = std::exchange(s.fresh, false);
    switch (k) {
      case key::Ins:
        g_overwrite = !g_overwrite;
        s.fresh = fresh;  // switching the mode is no edit
        break;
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
        if (fresh) pos = content_end(s.text);  // on arrival it edits the value from its end
        if (pos > 0) erase_at(--pos);
        break;
      case key::Del:
        if (fresh) {  // on arrival Del clears the value, as in a number
          s.text.assign(total, U' ');
          s.raw.assign(total, U' ');
          pos = 0;
        } else if (pos < total) {
          erase_at(pos);
        }
        break;
      default: {
        const char32_t c = e.controls ? control_character(window, k) : 0;
        if (c == 0 && !key::printable(k)) {
          s.fresh = fresh;  // no edit
          break;
        }
        // The first character typed on arrival replaces the value, unless it is refused.
        const State before = s;
        if (fresh) {
          s.text.assign(total, U' ');
          s.raw.assign(total, U' ');
          pos = 0;
        }
        if (!type_in(pos, c != 0 ? c : key::character(k), c != 0)) {
          if (fresh) {
            s = before;
            s.fresh = true;
          }
          beep();
        }
        break;
      }
    }
  }
}

}  // namespace kv::ui
