/*
 * Normalises a text, blanks its control characters and cuts it to a width, reporting the blanking
 * and the cut. The order matters: normalising comes first so that the width is counted on the form
 * that is stored, and blanking comes before trimming so that a line break at the end counts as a
 * trailing blank.
 */
#include "exchange/text_rules.hpp"

#include "base/nfc.hpp"
#include "base/text.hpp"

namespace kv::exchange {

namespace {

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
      // Two bytes become one, so the string shrinks; the loop rereads size() and goes on after the
      // blank.
      s.replace(i, 2, " ");  // U+0080 to U+009F
      ++n;
    }
  }
  return n;
}

}  // namespace

std::string field_value(std::string_view raw, int width, const char* field, const Place& place,
                        Report& report) {
  std::string v = base::nfc(raw);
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
    // Comes after the notice, which still reads the left-out text through kept, a view of v.
    v.resize(at);
  }
  return v;
}

}  // namespace kv::exchange
