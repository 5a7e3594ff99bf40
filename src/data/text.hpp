// Fixed-width text fields and the text rules of the record store.
//
// Fields hold UTF-8; widths count characters (code points), not bytes. A byte that is
// not part of a valid UTF-8 sequence counts as one character. Trailing blanks carry no
// meaning: a field compares blank-padded, so "ROCK" and "ROCK   " are the same value.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/fold.hpp"
#include "base/text.hpp"

namespace kv::data {

// The width helpers of every floor, used here by their short names.
using base::char_count;
using base::cut;
using base::cut_size;
using base::pad;
using base::trim_right;

// Whether a and b are one value of a text key component: folded as the keys fold them
// (base::fold), trailing blanks not counting (so "rock" and "Rock  " are the same).
inline bool same_key(std::string_view a, std::string_view b) {
  return trim_right(base::fold(a)) == trim_right(base::fold(b));
}

// Which of the three fills of a cleared buffer a text field holds. Lowest and highest
// are used only to position a sequence before or after every stored value.
enum class Mark { Value, Lowest, Highest };

// A STRING(N) field. Assignment cuts the value to N characters and drops trailing
// blanks, so equality is the blank-padded comparison of the record layout.
template <int N>
class Str {
 public:
  static constexpr int width = N;

  Str() = default;
  Str(std::string_view s) { assign(s); }  // NOLINT: fields are assigned from text freely
  Str& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  Str& operator=(const char* s) { return *this = std::string_view(s); }
  Str& operator=(const std::string& s) { return *this = std::string_view(s); }

  const std::string& str() const { return value_; }
  operator std::string_view() const { return value_; }  // NOLINT
  std::string padded() const { return pad(value_, N); }
  bool blank() const { return value_.empty(); }
  Mark mark() const { return mark_; }
  void set_lowest() {
    value_.clear();
    mark_ = Mark::Lowest;
  }
  void set_highest() {
    value_.clear();
    mark_ = Mark::Highest;
  }

  friend bool operator==(const Str& a, const Str& b) {
    return a.mark_ == b.mark_ && a.value_ == b.value_;
  }
  friend bool operator==(const Str& a, std::string_view b) {
    return a.mark_ == Mark::Value && a.value_ == trim_right(b);
  }

 private:
  void assign(std::string_view s) {
    value_.assign(trim_right(s.substr(0, cut_size(s, N))));  // reuses the buffer
    mark_ = Mark::Value;
  }
  std::string value_;
  Mark mark_ = Mark::Value;
};

}  // namespace kv::data
