// The printer stream reader.
#include "print/stream.hpp"

#include <utf8proc.h>

#include <algorithm>

#include "base/columns.hpp"

namespace kv::print {

namespace {

constexpr unsigned char CR = 13, LF = 10, FF = 12, ESC = 27;

bool is_control(unsigned char b) {
  return b < 0x20 || b == 0x7F;
}

// The command part of a stored code: from its first control byte to its last non-blank.
std::string command_of(const std::string& code) {
  const auto first = std::find_if(code.begin(), code.end(),
                                  [](char c) { return is_control(static_cast<unsigned char>(c)); });
  if (first == code.end()) return {};
  const auto last = code.find_last_not_of(' ');
  return std::string(first, code.begin() + static_cast<std::ptrdiff_t>(last) + 1);
}

// Bytes in a UTF-8 sequence with this lead byte, 0 for a byte that cannot lead one.
int sequence_length(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

}  // namespace

Stream::Stream(const Codes& codes, Listener& listener) : out_(listener) {
  const std::pair<const std::string*, Effect> all[] = {
      {&codes.compress_on, Effect::CompressOn}, {&codes.compress_off, Effect::CompressOff},
      {&codes.bold_on, Effect::BoldOn},         {&codes.bold_off, Effect::BoldOff},
      {&codes.lpi6, Effect::Lpi6},              {&codes.lpi8, Effect::Lpi8}};
  for (const auto& [code, effect] : all) {
    std::string bytes = command_of(*code);
    if (!bytes.empty()) codes_.push_back({std::move(bytes), effect});
  }
  // The longest first, so that a code that begins with another one is found whole.
  std::stable_sort(codes_.begin(), codes_.end(),
                   [](const Code& a, const Code& b) { return a.bytes.size() > b.bytes.size(); });
}

void Stream::feed(std::string_view bytes) {
  if (pending_.empty()) {
    const std::size_t used = run(bytes, false);
    pending_.assign(bytes.substr(used));
    return;
  }
  std::string joined = std::move(pending_);
  joined.append(bytes);
  const std::size_t used = run(joined, false);
  pending_.assign(std::string_view(joined).substr(used));
}

void Stream::end() {
  const std::string rest = std::move(pending_);
  pending_.clear();
  run(rest, true);
}

std::size_t Stream::run(std::string_view in, bool last) {
  std::size_t i = 0;
  const std::size_t n = in.size();
  while (i < n) {
    const auto b = static_cast<unsigned char>(in[i]);
    if (b > 0x20 && b < 0x7F) {
      out_.glyph(b, 1);
      ++i;
    } else if (b == ' ') {
      out_.blank(1);
      ++i;
    } else if (is_control(b)) {
      const std::size_t used = control(in.substr(i), last);
      if (used == 0) break;
      i += used;
    } else {
      const std::size_t used = character(in.substr(i), last);
      if (used == 0) break;
      i += used;
    }
  }
  return i;
}

std::size_t Stream::control(std::string_view in, bool last) {
  for (const Code& code : codes_) {
    if (in.starts_with(code.bytes)) {
      apply(code.effect);
      return code.bytes.size();
    }
    if (!last && in.size() < code.bytes.size() && code.bytes.starts_with(in)) return 0;
  }
  switch (static_cast<unsigned char>(in[0])) {
    case CR: out_.carriage_return(); return 1;
    case LF: out_.line_feed(); return 1;
    case FF: out_.form_feed(); return 1;
    case ESC:  // an unknown command: its letter is not text either
      if (in.size() < 2) return last ? 1 : 0;
      return in[1] > 0x20 && in[1] < 0x7F ? 2 : 1;
    default: return 1;
  }
}

std::size_t Stream::character(std::string_view in, bool last) {
  const int len = sequence_length(static_cast<unsigned char>(in[0]));
  if (len == 0) return 1;
  if (in.size() < static_cast<std::size_t>(len)) {
    // A character cut at the end of this write waits for the rest; a broken one is skipped.
    for (std::size_t k = 1; k < in.size(); ++k)
      if ((static_cast<unsigned char>(in[k]) & 0xC0) != 0x80) return 1;
    return last ? in.size() : 0;
  }
  utf8proc_int32_t cp = 0;
  const auto got = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(in.data()), len, &cp);
  if (got != len || cp < 0) return 1;
  // As wide as on the screen and in the report's own columns (base/columns.hpp).
  const auto c = static_cast<char32_t>(cp);
  switch (utf8proc_category(cp)) {
    case UTF8PROC_CATEGORY_CF:  // zero-width and bidirectional marks: no column, nothing
      break;
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_ME:
      out_.mark(c);
      break;
    case UTF8PROC_CATEGORY_CC:  // the C1 controls, line and paragraph separators and
    case UTF8PROC_CATEGORY_CS:  // unassigned code points keep the column the report
    case UTF8PROC_CATEGORY_CN:  // counted for them, and print nothing
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
    case UTF8PROC_CATEGORY_ZS:
      out_.blank(base::wide(c) ? 2 : 1);
      break;
    default:
      out_.glyph(c, base::wide(c) ? 2 : 1);
      break;
  }
  return static_cast<std::size_t>(len);
}

void Stream::apply(Effect e) {
  switch (e) {
    case Effect::CompressOn: mode_.compressed = true; break;
    case Effect::CompressOff: mode_.compressed = false; break;
    case Effect::BoldOn: mode_.bold = true; break;
    case Effect::BoldOff: mode_.bold = false; break;
    case Effect::Lpi6: mode_.eight_lpi = false; break;
    case Effect::Lpi8: mode_.eight_lpi = true; break;
  }
  out_.mode(mode_);
}

}  // namespace kv::print
