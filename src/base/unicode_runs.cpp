#include "base/unicode_runs.hpp"

#include <utf8proc.h>

namespace kv::base::detail {

void decompose(std::string_view valid, int options, std::vector<int32_t>& out) {
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(valid.data());
  const auto len = static_cast<utf8proc_ssize_t>(valid.size());
  const auto opts = static_cast<utf8proc_option_t>(options);
  // A first guess of one code point per byte; utf8proc says how many it needs when more.
  out.resize(valid.size() + 8);
  for (;;) {
    const utf8proc_ssize_t n =
        utf8proc_decompose(bytes, len, out.data(), static_cast<utf8proc_ssize_t>(out.size()), opts);
    if (n < 0) {  // cannot happen on valid UTF-8; keep the text as it is
      out.clear();
      for (std::size_t pos = 0; pos < valid.size();)
        out.push_back(static_cast<int32_t>(utf8::next(valid, pos)));
      return;
    }
    if (static_cast<std::size_t>(n) <= out.size()) {
      out.resize(static_cast<std::size_t>(n));
      return;
    }
    out.resize(static_cast<std::size_t>(n));
  }
}

void append_utf8(std::string& out, const std::vector<int32_t>& cps) {
  for (int32_t c : cps) utf8::append(out, static_cast<char32_t>(c));
}

bool ascii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace kv::base::detail
