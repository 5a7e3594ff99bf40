// The elements a window is made of, as one family of classes.
//
// A piece is one element of a window at window row and column: a fixed text, a line, a
// colour area, a display field, or an input field. Each kind of piece is a class of its
// own (fields.hpp) that draws itself; an input field also holds what it shows, takes
// its keys while it is edited and hands its value back to its variable. The window
// (window.hpp) only places the pieces, runs the accept loop over its input fields and
// asks each field what it needs to know; it never tests a field's kind.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ui/screen.hpp"

namespace kv::ui {

class Surface;  // the window as its pieces see it (window_impl.hpp)

// How a field's editing ended.
enum class Outcome {
  Forward,     // go on to the next field
  Backward,    // go back to the field before
  Stay,        // completed, but the field is edited next again (a list)
  Registered,  // a registered key ended accept without completing the field
};

struct Result {
  Outcome outcome = Outcome::Forward;
  int key = 0;
};

class Field;

class Piece {
 public:
  Piece(int row, int col, std::optional<Colors> colors = {})
      : row(row), col(col), colors(colors) {}
  virtual ~Piece() = default;
  virtual std::unique_ptr<Piece> clone() const = 0;

  // Draws the piece. Fixed pieces are drawn once, as the window opens; a piece that
  // shows a variable is drawn again by every display().
  virtual void draw(Surface& s) = 0;
  virtual bool shows_variable() const { return false; }
  virtual Field* as_field() { return nullptr; }

  int row;
  int col;
  std::optional<Colors> colors;  // none: the colours of the cells beneath
};

// An input field. Fields are numbered 1 up in the order they stand in the window.
class Field : public Piece {
 public:
  using Piece::Piece;
  Field* as_field() override { return this; }

  // Cells it takes on its row (0: zero width, the field completes at once) and rows.
  virtual int width() const { return 1; }
  virtual int height() const { return 1; }
  // The window's own drawing is done: a field with a bar notes the colours beneath it.
  virtual void opened(Surface&) {}
  // Shows its variable (and notes it, so that an unchanged field gives it back as it was).
  virtual void display(Surface& s) { draw(s); }
  // What it shows, into its variable.
  virtual void take() {}
  // Shows blank or zero: a required field does not complete forward while it is empty.
  virtual bool empty() const { return false; }
  // Why what it shows is no value for its variable, "" when it is one. A field may complete
  // with such a text (a time whose seconds pass 59): take() then leaves its variable as it
  // was, and the window's owner says why and sends the user back.
  virtual std::string refused() const { return {}; }
  bool blank_required() const { return required && width() > 0 && empty(); }
  // The field is arrived at: its editing starts afresh. (After a failure shown in the stop
  // box while it is edited, editing goes on where it was, without a new arrival.)
  virtual void arrive() {}
  // Takes keys until it completes or a registered key is pressed.
  virtual Result edit(Surface& s) = 0;
  // The item number that choice() reports after the field completed (result) or was
  // passed by an all-fields pass (no result); none: choice() stays as it was.
  virtual std::optional<int> choice_after(const Result*) const { return std::nullopt; }
  // Cells of the window moved under it (a scroll): its colours are drawn anew.
  virtual void scrolled() {}

  bool required = false;
};

// The clone of every kind of piece, written once.
template <class Self, class Base>
class Kind : public Base {
 public:
  using Base::Base;
  std::unique_ptr<Piece> clone() const override {
    return std::make_unique<Self>(static_cast<const Self&>(*this));
  }
};

// A piece of any kind, held by value: copies of a window's description copy its pieces.
class Element {
 public:
  Element() = default;
  template <class K>
    requires std::derived_from<K, Piece>
  Element(K piece) : piece_(std::make_unique<K>(std::move(piece))) {}  // NOLINT: any kind
  Element(const Element& o) : piece_(o.piece_ ? o.piece_->clone() : nullptr) {}
  Element& operator=(const Element& o) {
    if (this != &o) piece_ = o.piece_ ? o.piece_->clone() : nullptr;
    return *this;
  }
  Element(Element&&) noexcept = default;
  Element& operator=(Element&&) noexcept = default;

  Piece* get() const { return piece_.get(); }

 private:
  std::unique_ptr<Piece> piece_;
};

}  // namespace kv::ui
