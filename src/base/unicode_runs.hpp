// The step the folding and the normal form share: text cut into runs of valid UTF-8 and
// the bytes between them, each run decomposed by utf8proc into code points.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv::base::detail {

// Calls run(valid) for every maximal run of valid UTF-8 in text and stray(byte) for every
// byte that is not part of one, in order.
template <class Run, class Stray>
void each_run(std::string_view text, Run run, Stray stray);

// The code points of a valid UTF-8 run as utf8proc_decompose() gives them under options
// (a utf8proc_option_t), into out.
void decompose(std::string_view valid, int options, std::vector<int32_t>& out);

// Appends the UTF-8 of code points.
void append_utf8(std::string& out, const std::vector<int32_t>& cps);

bool ascii(std::string_view text);

}  // namespace kv::base::detail

#include "base/utf8.hpp"

namespace kv::base::detail {

template <class Run, class Stray>
void each_run(std::string_view text, Run run, Stray stray) {
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t at = pos;
    if (utf8::next(text, pos) != utf8::kInvalid) continue;
    if (at > start) run(text.substr(start, at - start));
    stray(text[at]);
    start = pos;
  }
  if (start < text.size()) run(text.substr(start));
}

}  // namespace kv::base::detail
