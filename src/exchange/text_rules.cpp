#include "exchange/text_rules.hpp"

#include <utf8proc.h>

#include <cstdlib>

#include "base/text.hpp"

namespace kv::exchange {

namespace {

bool ascii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Replaces control characters by blanks; returns how many.
int blank_controls(std::string& s) {
  int n = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x20 || b == 0x7F) {
      s[i] = ' ';
      ++n;
    } else if (b == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
      s.replace(i, 2, " ");  // U+0080 to U+009F
      ++n;
    }
  }
  return n;
}

}  // namespace

std::string to_nfc(std::string_view s) {
  if (ascii(s)) return std::string(s);
  utf8proc_uint8_t* out = nullptr;
  const auto n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(s.data()),
                              static_cast<utf8proc_ssize_t>(s.size()), &out,
                              static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  if (n < 0) return std::string(s);  // not valid UTF-8: the decoder has refused it already
  std::string r(reinterpret_cast<char*>(out), static_cast<std::size_t>(n));
  std::free(out);
  return r;
}

std::string field_value(std::string_view raw, int width, const char* field, const Place& place,
                        Report& report) {
  std::string v = to_nfc(raw);
  if (const int replaced = blank_controls(v); replaced > 0) {
    ++report.summary.fields_changed;
    report.note(place, std::string(field) + ": " + std::to_string(replaced) +
                           (replaced == 1 ? " character" : " characters") +
                           " the catalogue cannot hold (a line break, tab or other control "
                           "character) replaced by a blank");
  }
  const std::string_view kept = base::trim_right(v);
  if (base::char_count(kept) > static_cast<std::size_t>(width)) {
    const std::size_t at = base::cut_size(kept, static_cast<std::size_t>(width));
    report.cut(place, field,
               "cut to " + std::to_string(width) + " characters (\"" + std::string(kept.substr(at)) +
                   "\" left out)");
    v.resize(at);
  }
  return v;
}

}  // namespace kv::exchange
