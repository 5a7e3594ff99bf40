/*
 * Plays a script of key codes to the program and keeps the grid last presented. The builder calls
 * append to one vector, and next_ moves through it: reads consume its markers, peeks only look
 * past or stop at them. Grids are copied, so a snapshot holds what was last presented, not what
 * was drawn since.
 */
#include "ui/virtual_terminal.hpp"

#include "ui/keys.hpp"
#include "base/utf8.hpp"
#include "ui/window.hpp"

namespace kv::ui {

void VirtualTerminal::present(const Grid& grid, int cursor_row, int cursor_col) {
  shown_ = grid;
  if (record_frames_) frames_.push_back(grid);
  cursor_row_ = cursor_row;
  // A hidden cursor is stored as (0, 0), whatever column came with it.
  cursor_col_ = cursor_row == 0 ? 0 : cursor_col;
}

int VirtualTerminal::read_key() {
  while (next_ < script_.size()) {
    const int k = script_[next_++];
    if (k == kPause) continue;
    if (k == kSnapshot) {
      snapshots_.push_back(shown_);
      continue;
    }
    return k;
  }
  snapshots_.push_back(shown_);
  throw InputExhausted{};
}

// Leaves next_ alone, so a pause gives 0 until read_key() passes it: at kSnapshot, kPause, 'a'
// this returns 0, while read_key() records a snapshot and returns 'a'.
int VirtualTerminal::peek_key() {
  ++peeks_;
  for (std::size_t i = next_; i < script_.size(); ++i) {
    if (script_[i] == kSnapshot) continue;
    return script_[i] == kPause ? 0 : script_[i];
  }
  return 0;
}

std::chrono::steady_clock::time_point VirtualTerminal::now() {
  // The reading is the time before the step: steps of 5 ms give 0, 5, 10.
  const auto t = clock_;
  clock_ += clock_step_;
  return t;
}

VirtualTerminal& VirtualTerminal::keys(std::initializer_list<int> codes) {
  script_.insert(script_.end(), codes.begin(), codes.end());
  return *this;
}

VirtualTerminal& VirtualTerminal::keys(const std::vector<int>& codes) {
  script_.insert(script_.end(), codes.begin(), codes.end());
  return *this;
}

VirtualTerminal& VirtualTerminal::type(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = base::utf8::next(text, pos);
    if (c != base::utf8::kInvalid) script_.push_back(key::of(c));
  }
  return *this;
}

VirtualTerminal& VirtualTerminal::pause() {
  script_.push_back(kPause);
  return *this;
}

VirtualTerminal& VirtualTerminal::snapshot() {
  script_.push_back(kSnapshot);
  return *this;
}

std::string VirtualTerminal::text(const Grid& g, int row, int col, int width) {
  std::u32string s;
  // Positions off the grid are skipped, so the text may be shorter than width, or empty.
  for (int c = col; c < col + width && c <= kCols; ++c)
    if (row >= 1 && row <= kRows && c >= 1 && g[row - 1][c - 1].ch != kWideTail)
      s += g[row - 1][c - 1].ch;
  return to_utf8(s);
}

std::string VirtualTerminal::text(const Grid& g, int row) { return text(g, row, 1, kCols); }
std::string VirtualTerminal::text(int row) const { return text(shown_, row); }
std::string VirtualTerminal::text(int row, int col, int width) const {
  return text(shown_, row, col, width);
}

std::vector<std::string> VirtualTerminal::lines() const {
  std::vector<std::string> out;
  for (int r = 1; r <= kRows; ++r) out.push_back(text(r));
  return out;
}

// Needs row within 1 to kRows and col within 1 to kCols.
Colors VirtualTerminal::colors(int row, int col) const { return shown_[row - 1][col - 1].colors; }

}  // namespace kv::ui
