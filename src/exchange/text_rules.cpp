/*
 * Makes a text read from a file fit for a field and reports what that changed. field_value() works
 * in a fixed order: for cleaned texts the marks go and the ends are trimmed, then come NFC, blanks
 * for control characters, a second trimming for cleaned texts, and last the cut to the width. The
 * helpers work directly on the bytes of UTF-8.
 */
#include "exchange/text_rules.hpp"

#include "base/shown.hpp"

#include "base/nfc.hpp"
#include "base/text.hpp"

namespace kv::exchange {

namespace {

// Replaces control characters by blanks; returns how many.
int blank_controls(std::string& s) {
  int n = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    // In UTF-8 the bytes of a longer character are all 0x80 or above, so this test cannot hit a
    // part of one.
    if (b < 0x20 || b == 0x7F) {
      s[i] = ' ';
      ++n;
    } else if (b == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
      // Two bytes become one blank and count as one character, so the string gets shorter; the
      // loop goes on behind the blank.
      s.replace(i, 2, " ");  // U+0080 to U+009F
      ++n;
    }
  }
  return n;
}

constexpr std::string_view kMark = "\xEF\xBB\xBF";  // U+FEFF

// Removes every U+FEFF; returns how many.
int remove_marks(std::string& s) {
  int n = 0;
  std::size_t out = 0;
  for (std::size_t i = 0; i < s.size();) {
    // Kept bytes move down in place, so one pass is enough. Near the end substr() is shorter than
    // the mark and cannot match.
    if (std::string_view(s).substr(i, 3) == kMark) {
      i += 3;
      ++n;
    } else {
      s[out++] = s[i++];
    }
  }
  s.resize(out);
  return n;
}

// The bytes of the white space character that s starts with; 0 when it starts otherwise.
std::size_t space_size(std::string_view s) {
  if (s.empty()) return 0;
  const auto b = [&](std::size_t i) {
    // Bytes past the end read as 0, so a sequence that is cut off matches nothing.
    return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u;
  };
  if (b(0) == ' ' || (b(0) >= 0x09 && b(0) <= 0x0D)) return 1;
  if (b(0) == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;  // U+0085, U+00A0
  if (b(0) == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;    // U+1680
  if (b(0) == 0xE2 && b(1) == 0x80 &&
      ((b(2) >= 0x80 && b(2) <= 0x8A) || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF))
    return 3;                                                  // U+2000-200A, 2028, 2029, 202F
  if (b(0) == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;  // U+205F
  if (b(0) == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;  // U+3000
  return 0;
}

}  // namespace

std::string_view trim_space(std::string_view s) {
  for (std::size_t n; (n = space_size(s)) > 0;) s.remove_prefix(n);
  for (bool more = true; more && !s.empty();) {
    more = false;
    for (std::size_t k = 1; k <= 3 && k <= s.size(); ++k) {
      // The white space must fill the whole suffix: in "a b" the suffix " b" starts with a blank,
      // but that is 1 byte and not 2.
      if (space_size(s.substr(s.size() - k)) == k) {
        s.remove_suffix(k);
        more = true;
        break;
      }
    }
  }
  return s;
}

std::string field_value(std::string_view raw, int width, const char* field, const Place& place,
                        Report& report, Texts texts) {
  std::string v;
  bool trimmed = false;
  if (texts == Texts::Cleaned) {
    std::string_view text = raw;
    // Declared outside the if because text goes on pointing into it.
    std::string unmarked;
    // Marks go before the trimming: space_size() does not count U+FEFF as white space, so one in
    // front of a blank would shield it.
    if (text.find(kMark) != std::string_view::npos) {
      unmarked = raw;
      const int marks = remove_marks(unmarked);
      report.summary.marks_removed += marks;
      report.note(place, std::string(field) + ": " + std::to_string(marks) +
                             (marks == 1 ? " byte-order mark" : " byte-order marks") +
                             " (U+FEFF) removed");
      text = unmarked;
    }
    const std::string_view kept = trim_space(text);
    trimmed = kept.size() != text.size();
    v = base::nfc(kept);
  } else {
    v = base::nfc(raw);
  }
  if (const int replaced = blank_controls(v); replaced > 0) {
    ++report.summary.fields_changed;
    report.note(place, std::string(field) + ": " + std::to_string(replaced) +
                           (replaced == 1 ? " character" : " characters") +
                           " the catalogue cannot hold (a line break, tab or other control "
                           "character) replaced by a blank");
  }
  if (texts == Texts::Cleaned) {
    // Blanks that replaced control characters at the ends go too.
    if (const std::string_view t = trim_space(v); t.size() != v.size()) {
      v = std::string(t);
      trimmed = true;
    }
    if (trimmed) ++report.summary.fields_trimmed;
  }
  const std::string_view kept = base::trim_right(v);
  if (base::char_count(kept) > static_cast<std::size_t>(width)) {
    const std::size_t at = base::cut_size(kept, static_cast<std::size_t>(width));
    report.cut(place, field,
               "cut to " + std::to_string(width) + " characters (\"" + base::shown(kept.substr(at), base::kExcerpt) +
                   "\" left out)");
    // Shortened last, as the notice quotes the lost part through kept, a view into v.
    v.resize(at);
  }
  return v;
}

}  // namespace kv::exchange
