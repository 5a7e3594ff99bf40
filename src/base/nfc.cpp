/*
 * Normalizes text in two utf8proc steps: each run of valid UTF-8 is decomposed, then composed in
 * place, and the bytes between runs are copied unchanged. The UTF-32 overload encodes its
 * characters and goes through the UTF-8 one. The two functions on single characters ask the same
 * library directly.
 */
#include "base/nfc.hpp"

#include <utf8proc.h>

#include "base/unicode_runs.hpp"

namespace kv::base {

namespace {

constexpr int kNfc = UTF8PROC_STABLE | UTF8PROC_COMPOSE;

// Composes decomposed code points in place.
void compose(std::vector<int32_t>& cps) {
  // A result below 0 is an error code, not a length, so the size is then left alone.
  const utf8proc_ssize_t n = utf8proc_normalize_utf32(
      cps.data(), static_cast<utf8proc_ssize_t>(cps.size()), static_cast<utf8proc_option_t>(kNfc));
  if (n >= 0) cps.resize(static_cast<std::size_t>(n));
}

}  // namespace

std::string nfc(std::string_view text) {
  if (detail::ascii(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  thread_local std::vector<int32_t> cps;
  detail::each_run(
      text,
      [&](std::string_view run) {
        detail::decompose(run, kNfc, cps);
        compose(cps);
        detail::append_utf8(out, cps);
      },
      [&](char stray) { out += stray; });
  return out;
}

std::u32string nfc(std::u32string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::string run;
  auto flush = [&] {
    const std::string composed = nfc(run);
    for (std::size_t pos = 0; pos < composed.size();) out += utf8::next(composed, pos);
    run.clear();
  };
  for (char32_t c : text) {
    // UTF-8 cannot hold these values. The run before them is flushed first to keep the order, so a
    // mark after such a value never joins a letter before it.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {  // no character: kept as it is
      flush();
      out += c;
    } else {
      utf8::append(run, c);
    }
  }
  flush();
  return out;
}

bool combining_mark(char32_t c) {
  if (c < 0x300 || c > 0x10FFFF) return false;
  const utf8proc_category_t cat = utf8proc_category(static_cast<utf8proc_int32_t>(c));
  return cat == UTF8PROC_CATEGORY_MN || cat == UTF8PROC_CATEGORY_MC || cat == UTF8PROC_CATEGORY_ME;
}

char32_t composed(char32_t base, char32_t mark) {
  utf8proc_int32_t buffer[2] = {static_cast<utf8proc_int32_t>(base),
                                static_cast<utf8proc_int32_t>(mark)};
  const auto n = utf8proc_normalize_utf32(
      buffer, 2, static_cast<utf8proc_option_t>(UTF8PROC_COMPOSE | UTF8PROC_STABLE));
  // One code point left means the pair merged, as e and U+0301 do; q and U+0301 stay two and give
  // 0.
  return n == 1 ? static_cast<char32_t>(buffer[0]) : 0;
}

}  // namespace kv::base
