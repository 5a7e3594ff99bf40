// The plain-text renderer: a line of cells, each holding the last character printed in it.
#include <utf8proc.h>

#include <vector>

#include "print/buffered_sink.hpp"
#include "print/renderer.hpp"
#include "print/stream.hpp"

namespace kv::print {

namespace {

class TextRenderer : public Renderer, Listener {
 public:
  TextRenderer(const Codes& codes, Sink sink) : stream_(codes, *this), out_(std::move(sink)) {}

  void write(std::string_view bytes) override {
    if (!out_.failed()) stream_.feed(bytes);
  }

  bool finish() override {
    stream_.end();
    if (!cells_.empty()) emit_line("\n");
    if (!out_.flush() && error_.empty()) error_ = "the output refused the text";
    return error_.empty();
  }

 private:
  enum class Kind : unsigned char { Empty, Char, Second };  // Second: right half of a wide one
  struct Cell {
    Kind kind = Kind::Empty;
    std::string text;
  };

  void glyph(char32_t c, int cells) override {
    const auto at = static_cast<std::size_t>(col_);
    if (cells_.size() < at + static_cast<std::size_t>(cells)) cells_.resize(at + static_cast<std::size_t>(cells));
    for (int k = 0; k < cells; ++k) free_cell(at + static_cast<std::size_t>(k));
    cells_[at].kind = Kind::Char;
    cells_[at].text.clear();
    append(cells_[at].text, c);
    if (cells == 2) cells_[at + 1].kind = Kind::Second;
    last_ = static_cast<long>(at);
    col_ += cells;
  }

  // A mark that composes with its letter makes the one accented letter; another follows it.
  void mark(char32_t c) override {
    if (last_ < 0 || static_cast<std::size_t>(last_) >= cells_.size()) return;
    Cell& cell = cells_[static_cast<std::size_t>(last_)];
    if (cell.kind != Kind::Char) return;
    utf8proc_int32_t base = -1;
    if (utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(cell.text.data()),
                         static_cast<utf8proc_ssize_t>(cell.text.size()), &base) ==
            static_cast<utf8proc_ssize_t>(cell.text.size()) && base >= 0) {
      if (const char32_t one = composed(static_cast<char32_t>(base), c)) {
        cell.text.clear();
        append(cell.text, one);
        return;
      }
    }
    append(cell.text, c);
  }

  void blank(int cells) override { col_ += cells; }
  void carriage_return() override { col_ = 0; last_ = -1; }
  void line_feed() override {
    emit_line("\n");
    col_ = 0;
  }
  void form_feed() override {
    if (!cells_.empty()) emit_line("\n");
    out_.put("\f");
    col_ = 0;
  }
  void mode(const Mode&) override {}

  // A cell about to be printed in: a wide character that covers it is taken away whole.
  void free_cell(std::size_t i) {
    if (cells_[i].kind == Kind::Second && i > 0) cells_[i - 1] = Cell{};
    if (cells_[i].kind == Kind::Char && i + 1 < cells_.size() && cells_[i + 1].kind == Kind::Second)
      cells_[i + 1] = Cell{};
    cells_[i] = Cell{};
  }

  static void append(std::string& s, char32_t c) {
    utf8proc_uint8_t buf[4];
    const auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), buf);
    s.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
  }

  void emit_line(std::string_view end) {
    std::string line;
    std::size_t used = 0;  // bytes up to the last cell that holds a character
    for (const Cell& cell : cells_) {
      if (cell.kind == Kind::Second) continue;
      if (cell.kind == Kind::Empty) {
        line += ' ';
      } else {
        line += cell.text;
        used = line.size();
      }
    }
    line.resize(used);
    line += end;
    if (!out_.put(line) && error_.empty()) error_ = "the output refused the text";
    cells_.clear();
    last_ = -1;
  }

  Stream stream_;
  BufferedSink out_;
  std::vector<Cell> cells_;
  int col_ = 0;
  long last_ = -1;  // the cell of the last glyph on this line, for a combining mark
};

}  // namespace

std::unique_ptr<Renderer> text_renderer(const Codes& codes, Sink sink) {
  return std::make_unique<TextRenderer>(codes, std::move(sink));
}

}  // namespace kv::print
