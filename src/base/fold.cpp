#include "base/fold.hpp"

#include <utf8proc.h>

#include "base/unicode_runs.hpp"

namespace kv::base {

namespace {

// Raised whenever fold() gives another result for some text; the Unicode version of the
// library's data goes with it in fold_rule().
constexpr const char* kRule = "nfkd-nomarks-casefold/2";

constexpr int kDecompose = UTF8PROC_COMPAT | UTF8PROC_DECOMPOSE | UTF8PROC_STRIPMARK;
constexpr int kCaseFold = kDecompose | UTF8PROC_CASEFOLD;

// Case folding of already decomposed text, each result decomposed again and stripped of
// marks (İ folds to i with a combining dot, which goes).
void case_fold(const std::vector<int32_t>& in, std::vector<int32_t>& out) {
  out.clear();
  utf8proc_int32_t buf[32];  // the longest full decomposition of one code point is 18
  for (int32_t c : in) {
    int boundclass = 0;
    const utf8proc_ssize_t n = utf8proc_decompose_char(
        c, buf, 32, static_cast<utf8proc_option_t>(kCaseFold), &boundclass);
    if (n < 0 || n > 32) {
      out.push_back(c);
      continue;
    }
    out.insert(out.end(), buf, buf + n);
  }
}

}  // namespace

std::string fold(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  if (detail::ascii(text)) {  // the same result, without the tables
    for (char c : text) out += c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
    return out;
  }
  thread_local std::vector<int32_t> decomposed, folded;
  detail::each_run(
      text,
      [&](std::string_view run) {
        detail::decompose(run, kDecompose, decomposed);
        case_fold(decomposed, folded);
        detail::append_utf8(out, folded);
      },
      [&](char stray) { out += stray; });
  return out;
}

std::string fold_rule() { return std::string(kRule) + "/unicode-" + utf8proc_unicode_version(); }

std::string upper(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t at = pos;
    const char32_t c = utf8::next(text, pos);
    if (c == utf8::kInvalid) {
      out += text[at];
    } else if (c < 0x80) {
      out += c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : static_cast<char>(c);
    } else {
      utf8::append(out, static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c))));
    }
  }
  return out;
}

}  // namespace kv::base
