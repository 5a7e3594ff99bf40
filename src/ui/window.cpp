// Windows: the element builders, opening and closing, drawing and the fields' variables.
#include "ui/window.hpp"

#include <algorithm>

#include "ui/utf8.hpp"
#include "ui/window_impl.hpp"

namespace kv::ui {

// ---- builders ----

namespace {

Element base(ElementKind kind, int row, int col, int width, std::optional<Colors> c = {}) {
  Element e;
  e.kind = kind;
  e.row = row;
  e.col = col;
  e.width = width;
  e.colors = c;
  return e;
}

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct LineSet {
  const char *tl, *tr, *bl, *br, *h, *v, *tee_l, *tee_r;
};
constexpr LineSet kDouble{"╔", "╗", "╚", "╝", "═", "║", "╠", "╣"};
constexpr LineSet kSingle{"┌", "┐", "└", "┘", "─", "│", "╟", "╢"};

// The characters of UTF-8 text as stored, one for each character screen_chars() shows;
// only bytes that are not UTF-8 become placeholders.
std::u32string raw_chars(std::string_view text) {
  std::u32string out;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = utf8::next(text, pos);
    out += c == utf8::kInvalid ? kPlaceholder : c;
  }
  return out;
}

}  // namespace

Element text(int row, int col, std::string t, std::optional<Colors> c) {
  Element e = base(ElementKind::Text, row, col, 0, c);
  e.text = std::move(t);
  return e;
}

Element hfill(int row, int col, int count, std::string ch, std::optional<Colors> c) {
  Element e = base(ElementKind::Fill, row, col, count, c);
  e.text = std::move(ch);
  return e;
}

Element vfill(int row, int col, int count, std::string ch, std::optional<Colors> c) {
  Element e = hfill(row, col, count, std::move(ch), c);
  e.vertical = true;
  return e;
}

std::vector<Element> frame(int row, int col, int rows, int cols, Line line,
                           std::optional<Colors> c) {
  const LineSet& l = line == Line::Double ? kDouble : kSingle;
  const std::string h = repeat(l.h, cols - 2);
  return {text(row, col, l.tl + h + l.tr, c), vfill(row + 1, col, rows - 2, l.v, c),
          vfill(row + 1, col + cols - 1, rows - 2, l.v, c),
          text(row + rows - 1, col, l.bl + h + l.br, c)};
}

Element tee(int row, int col, int cols, Line line) {
  if (line == Line::Double) return text(row, col, "╠" + repeat("═", cols - 2) + "╣");
  return text(row, col, "╟" + repeat("─", cols - 2) + "╢");
}

Element area(int row, int col, int rows, int cols, Colors c) {
  Element e = base(ElementKind::Area, row, col, cols, c);
  e.rows = rows;
  return e;
}

Element show(int row, int col, int width, std::function<std::string()> getter,
             std::optional<Colors> c) {
  Element e = base(ElementKind::Show, row, col, width, c);
  e.getter = std::move(getter);
  return e;
}

Element entry(int row, int col, int width, TextVar var, bool required, std::optional<Colors> c) {
  Element e = base(ElementKind::Entry, row, col, width, c);
  e.text_var = std::move(var);
  e.required = required;
  return e;
}

Element number(int row, int col, int digits, NumVar var, bool required, std::optional<Colors> c) {
  Element e = base(ElementKind::Number, row, col, digits, c);
  e.num_var = std::move(var);
  e.required = required;
  return e;
}

Element time_entry(int row, int col, NumVar var, std::optional<Colors> c) {
  Element e = base(ElementKind::Time, row, col, 8, c);
  e.num_var = std::move(var);
  return e;
}

Element length_entry(int row, int col, NumVar var, std::optional<Colors> c) {
  Element e = base(ElementKind::Length, row, col, 5, c);
  e.num_var = std::move(var);
  return e;
}

Element memo(int row, int col, int lines, int width, TextVar var, std::optional<Colors> c) {
  Element e = base(ElementKind::Memo, row, col, width, c);
  e.rows = lines;
  e.text_var = std::move(var);
  return e;
}

Element menu(std::vector<Item> items, bool vertical, std::optional<Colors> bar) {
  Element e = base(ElementKind::Menu, items.empty() ? 1 : items[0].row,
                   items.empty() ? 1 : items[0].col, 1);
  e.vertical = vertical;
  e.bar = bar;
  e.items = std::move(items);
  return e;
}

Element pause(int row, int col, std::string prompt, std::optional<Colors> c) {
  Element e = base(ElementKind::Pause, row, col, 1, c);
  e.text = std::move(prompt);
  return e;
}

Element list(int row, int col, int rows, int width, int* bar_row, std::function<int()> entries,
             std::optional<Colors> bar) {
  Element e = base(ElementKind::List, row, col, width);
  e.rows = rows;
  e.bar_row = bar_row;
  e.entries = std::move(entries);
  e.bar = bar;
  return e;
}

Element choice(int row, std::vector<Item> items, TextVar var, std::optional<Colors> bar) {
  for (auto& it : items)
    if (it.row == 0) it.row = row;
  Element e = base(ElementKind::Choice, row, items.empty() ? 1 : items[0].col, 1);
  e.items = std::move(items);
  e.text_var = std::move(var);
  e.bar = bar;
  return e;
}

Element invisible(int row, int col) { return base(ElementKind::Invisible, row, col, 0); }

// ---- shared helpers ----

int field_width(const Element& e) {
  switch (e.kind) {
    case ElementKind::Entry:
    case ElementKind::Number:
    case ElementKind::Memo:
      return std::max(e.width, 0);
    case ElementKind::Time:
      return 8;
    case ElementKind::Length:
      return 5;
    case ElementKind::Invisible:
      return 0;
    default:
      return 1;
  }
}

std::optional<Colors> drawn_colors(const std::optional<Colors>& c) {
  if (!c) return std::nullopt;
  return translated(*c);
}

Colors bar_colors(const std::optional<Colors>& bar, Colors under) {
  if (bar) return translated(*bar);
  return Colors{under.bg, under.fg & 7, false};
}

// ---- drawing ----

void Window::Impl::put(int row, int col, std::u32string_view t, std::optional<Colors> drawn) {
  if (row < 1 || row > layout.rows) return;
  const int r = srow(row);
  if (r < 1 || r > kRows) return;
  auto& line = grid()[r - 1];
  for (std::size_t i = 0; i < t.size(); ++i) {
    const int c = col + static_cast<int>(i);
    if (c < 1 || c > layout.cols || scol(c) < 1 || scol(c) > kCols) continue;
    Cell& cell = line[scol(c) - 1];
    cell.ch = t[i];
    if (drawn) cell.colors = *drawn;
  }
}

void Window::Impl::paint_cells(int row, int col, int rows, int cols, Colors drawn) {
  Grid& g = grid();
  for (int r = std::max(row, 1); r < row + rows && r <= layout.rows; ++r)
    for (int c = std::max(col, 1); c < col + cols && c <= layout.cols; ++c)
      if (srow(r) >= 1 && srow(r) <= kRows && scol(c) >= 1 && scol(c) <= kCols)
        g[srow(r) - 1][scol(c) - 1].colors = drawn;
}

Colors Window::Impl::colors_at(int row, int col) const {
  const int r = std::clamp(srow(row), 1, kRows);
  const int c = std::clamp(scol(col), 1, kCols);
  return grid()[r - 1][c - 1].colors;
}

void Window::Impl::draw_element(const Element& e) {
  switch (e.kind) {
    case ElementKind::Text:
      put(e.row, e.col, screen_chars(e.text), drawn_colors(e.colors));
      break;
    case ElementKind::Fill: {
      const std::u32string ch = screen_chars(e.text).substr(0, 1);
      for (int i = 0; i < e.width; ++i)
        put(e.row + (e.vertical ? i : 0), e.col + (e.vertical ? 0 : i), ch, drawn_colors(e.colors));
      break;
    }
    case ElementKind::Area:
      if (e.colors) paint_cells(e.row, e.col, e.rows, e.width, translated(*e.colors));
      break;
    case ElementKind::Show: {
      std::u32string v = e.getter ? screen_chars(e.getter()) : std::u32string();
      v.resize(std::max(e.width, 0), U' ');
      put(e.row, e.col, v, drawn_colors(e.colors));
      break;
    }
    default:
      break;
  }
}

void Window::Impl::draw_field(int f) {
  const Element& e = input(f);
  FieldState& s = st(f);
  switch (e.kind) {
    case ElementKind::Entry:
    case ElementKind::Number:
    case ElementKind::Time:
    case ElementKind::Length:
    case ElementKind::Memo: {
      const int w = field_width(e);
      if (w == 0) break;
      for (int line = 0; line < std::max(e.rows, 1); ++line) {
        const std::size_t from = static_cast<std::size_t>(line) * w;
        if (from >= s.text.size()) break;
        put(e.row + line, e.col, std::u32string_view(s.text).substr(from, w), drawn_colors(e.colors));
      }
      break;
    }
    case ElementKind::Menu:
    case ElementKind::Choice:
      for (std::size_t i = 0; i < e.items.size(); ++i) {
        const Item& it = e.items[i];
        const Colors under = s.under[i];
        const bool marked = static_cast<int>(i) + 1 == s.item;
        put(it.row, it.col, screen_chars(it.text), marked ? bar_colors(e.bar, under) : under);
      }
      break;
    case ElementKind::List: {
      // Rows get back the colours they had under the bar, and the bar row the bar's. Only
      // the rows the bar leaves and reaches are drawn, unless a scroll moved the colours.
      const int entries = e.entries ? e.entries() : 0;
      const int bar = e.bar_row && *e.bar_row <= entries ? *e.bar_row : 0;
      if (!s.redraw && s.drawn_bar == bar) break;
      Grid& g = grid();
      for (int r = 0; r < e.rows; ++r) {
        if (!s.redraw && r + 1 != bar && r + 1 != s.drawn_bar) continue;
        const int sr = srow(e.row + r);
        if (sr < 1 || sr > kRows || e.row + r > layout.rows) continue;
        const bool on_bar = r + 1 == bar;
        const Colors* under = &s.under[static_cast<std::size_t>(r) * e.width];
        for (int c = 0; c < e.width; ++c) {
          const int sc = scol(e.col + c);
          if (sc < 1 || sc > kCols || e.col + c > layout.cols) continue;
          g[sr - 1][sc - 1].colors = on_bar ? bar_colors(e.bar, under[c]) : under[c];
        }
      }
      s.drawn_bar = bar;
      s.redraw = false;
      break;
    }
    case ElementKind::Pause:
      put(e.row, e.col, screen_chars(e.text), drawn_colors(e.colors));
      break;
    default:
      break;
  }
}

void Window::Impl::display_field(int f) {
  const Element& e = input(f);
  FieldState& s = st(f);
  switch (e.kind) {
    case ElementKind::Entry:
    case ElementKind::Memo: {
      s.original_text = e.text_var.get ? e.text_var.get() : std::string();
      s.text = screen_chars(s.original_text);
      s.text.resize(static_cast<std::size_t>(field_width(e)) * std::max(e.rows, 1), U' ');
      s.raw = raw_chars(s.original_text);
      s.raw.resize(s.text.size(), U' ');
      break;
    }
    case ElementKind::Number:
    case ElementKind::Time:
    case ElementKind::Length: {
      s.original_num = e.num_var.get ? e.num_var.get() : 0;
      if (e.kind == ElementKind::Number) s.text = number_text(s.original_num, field_width(e));
      if (e.kind == ElementKind::Time) s.text = time_text(s.original_num);
      if (e.kind == ElementKind::Length) s.text = length_text(s.original_num);
      break;
    }
    case ElementKind::Choice: {
      const std::string v = e.text_var.get ? e.text_var.get() : std::string();
      const auto trim = [](std::string_view t) {
        const auto end = t.find_last_not_of(' ');
        return end == std::string_view::npos ? std::string_view() : t.substr(0, end + 1);
      };
      s.item = 1;
      for (std::size_t i = 0; i < e.items.size(); ++i)
        if (trim(e.items[i].text) == trim(v)) s.item = static_cast<int>(i) + 1;
      break;
    }
    default:
      break;
  }
  s.shown = s.text;
  draw_field(f);
}

void Window::Impl::take_field(int f) {
  const Element& e = input(f);
  FieldState& s = st(f);
  const bool unchanged = s.text == s.shown;
  switch (e.kind) {
    case ElementKind::Entry:
    case ElementKind::Memo:
      if (!e.text_var.set || field_width(e) == 0) break;
      if (unchanged) {
        e.text_var.set(s.original_text);
      } else {
        const auto end = s.raw.find_last_not_of(U' ');
        e.text_var.set(to_utf8(s.raw.substr(0, end == std::u32string::npos ? 0 : end + 1)));
      }
      break;
    case ElementKind::Number:
    case ElementKind::Time:
    case ElementKind::Length: {
      if (!e.num_var.set) break;
      if (unchanged) {
        e.num_var.set(s.original_num);
        break;
      }
      std::optional<long long> v = e.kind == ElementKind::Number ? parse_number(s.text)
                                   : e.kind == ElementKind::Time ? parse_time(s.text)
                                                                 : parse_length(s.text);
      if (v) e.num_var.set(*v);
      break;
    }
    case ElementKind::Choice:
      if (e.text_var.set && s.item >= 1 && s.item <= static_cast<int>(e.items.size()))
        e.text_var.set(e.items[s.item - 1].text);
      break;
    default:
      break;
  }
}

bool Window::Impl::blank_required(int f) {
  const Element& e = input(f);
  if (!e.required || field_width(e) == 0) return false;
  const FieldState& s = st(f);
  switch (e.kind) {
    case ElementKind::Entry:
    case ElementKind::Memo:
      return s.text.find_first_not_of(U' ') == std::u32string::npos;
    case ElementKind::Number:
      return parse_number(s.text).value_or(0) == 0;
    case ElementKind::Time:
      return parse_time(s.text).value_or(0) == 0;
    case ElementKind::Length:
      return parse_length(s.text).value_or(0) == 0;
    default:
      return false;
  }
}

// ---- the window ----

Window::Window(WindowSpec layout) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.layout = std::move(layout);
  m.layout.rows = std::clamp(m.layout.rows, 1, kRows);
  m.layout.cols = std::clamp(m.layout.cols, 1, kCols);
  m.top = m.layout.row > 0 ? m.layout.row : (kRows - m.layout.rows) / 2 + 1;
  m.left = m.layout.col > 0 ? m.layout.col : (kCols - m.layout.cols) / 2 + 1;
  m.saved_cursor = cursor();
  for (int r = 1; r <= m.layout.rows; ++r)
    for (int c = 1; c <= m.layout.cols; ++c) {
      const int sr = m.srow(r), sc = m.scol(c);
      const bool on = sr >= 1 && sr <= kRows && sc >= 1 && sc <= kCols;
      m.saved.push_back(on ? grid()[sr - 1][sc - 1] : Cell{});
      if (on) grid()[sr - 1][sc - 1] = Cell{U' ', translated(m.layout.colors)};
    }
  for (std::size_t i = 0; i < m.layout.elements.size(); ++i) {
    const Element& e = m.layout.elements[i];
    if (e.input()) {
      m.inputs.push_back(static_cast<int>(i));
    } else {
      m.draw_element(e);
    }
  }
  m.state.resize(m.inputs.size());
  // What lies under bars is taken once the window's own drawing is done.
  for (int f = 1; f <= m.count(); ++f) {
    const Element& e = m.input(f);
    FieldState& s = m.st(f);
    for (const Item& it : e.items) s.under.push_back(m.colors_at(it.row, it.col));
    if (e.kind == ElementKind::List)
      for (int r = 0; r < e.rows; ++r)
        for (int c = 0; c < e.width; ++c) s.under.push_back(m.colors_at(e.row + r, e.col + c));
    m.display_field(f);
  }
  // A new window starts without a key of its own: its first zero-width field must not
  // take the key that opened the window (Ctrl-Enter in a list, say) for its own.
  set_last_key(0);
}

Window::~Window() {
  Impl& m = *impl_;
  std::size_t i = 0;
  for (int r = 1; r <= m.layout.rows; ++r)
    for (int c = 1; c <= m.layout.cols; ++c, ++i) {
      const int sr = m.srow(r), sc = m.scol(c);
      if (sr >= 1 && sr <= kRows && sc >= 1 && sc <= kCols) grid()[sr - 1][sc - 1] = m.saved[i];
    }
  set_cursor(m.saved_cursor);
}

int Window::top() const { return impl_->top; }
int Window::left() const { return impl_->left; }

void Window::display() {
  Impl& m = *impl_;
  for (const Element& e : m.layout.elements)
    if (e.kind == ElementKind::Show) m.draw_element(e);
  for (int f = 1; f <= m.count(); ++f) m.display_field(f);
}

void Window::display(int f) {
  if (f >= 1 && f <= impl_->count()) impl_->display_field(f);
}

void Window::update() {
  for (int f = 1; f <= impl_->count(); ++f) impl_->take_field(f);
}

void Window::update(int f) {
  if (f >= 1 && f <= impl_->count()) impl_->take_field(f);
}

void Window::show(int row, int col, std::string_view t) { impl_->put(row, col, screen_chars(t), {}); }

void Window::show(int row, int col, std::string_view t, Colors c) {
  impl_->put(row, col, screen_chars(t), translated(c));
}

void Window::blank(int row, int col, int rows, int cols) {
  for (int r = row; r < row + rows; ++r) impl_->put(r, col, std::u32string(std::max(cols, 0), U' '), {});
}

void Window::scroll(int row, int col, int rows, int cols, int n) {
  ui::scroll(impl_->srow(row), impl_->scol(col), rows, cols, n);
  // The colours of a list's rows moved with them: its bar is drawn anew.
  for (auto& s : impl_->state) s.redraw = true;
}

void Window::cursor_at(int row, int col) { ui::cursor_at(impl_->srow(row), impl_->scol(col)); }
void Window::cursor_off() { ui::cursor_off(); }

int Window::field_row(int f) const { return impl_->input(f).row; }
int Window::field_col(int f) const { return impl_->input(f).col; }
int Window::field_height(int f) const {
  const Element& e = impl_->input(f);
  return e.kind == ElementKind::List || e.kind == ElementKind::Memo ? std::max(e.rows, 1) : 1;
}
Element& Window::element(int f) { return impl_->input(f); }

}  // namespace kv::ui
