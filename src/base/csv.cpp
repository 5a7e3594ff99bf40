/*
 * Walks a view of the text once: each next() call moves a byte position over one record and fills
 * the caller's vector, so the text must outlive the reader. The line number and the start of the
 * current line move along with that position, which lets an error be placed without starting again
 * from the top. The first error is kept and ends the reading for good. guess_separator() stands
 * apart and keeps no state; its answer can be given to the constructor.
 */
#include "base/csv.hpp"

#include <array>

namespace kv::base {

CsvReader::CsvReader(std::string_view text, char separator) : s_(text), sep_(separator) {}

// Counts the bytes from the start of the line that do not continue a UTF-8 sequence. In é;"x the
// quote is at byte 3, but two characters stand before it, so its column is 3.
std::size_t CsvReader::column_of(std::size_t at) const {
  std::size_t n = 0;
  for (std::size_t i = line_start_; i < at && i < s_.size(); ++i) {
    if ((static_cast<unsigned char>(s_[i]) & 0xC0) != 0x80) ++n;
  }
  return n + 1;
}

void CsvReader::end_of_line() {
  if (pos_ < s_.size() && s_[pos_] == '\r') ++pos_;
  if (pos_ < s_.size() && s_[pos_] == '\n') ++pos_;
  ++line_;
  line_start_ = pos_;
}

void CsvReader::count_lines(std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    const char c = s_[i];
    // The CR of a CRLF is passed over, so that the pair counts as one line, at its LF.
    if (c == '\n' || (c == '\r' && (i + 1 >= s_.size() || s_[i + 1] != '\n'))) {
      ++line_;
      line_start_ = i + 1;
    }
  }
}

bool CsvReader::next(std::vector<std::string>& fields) {
  if (error_) return false;
  const std::size_t n = s_.size();
  while (pos_ < n && (s_[pos_] == '\n' || s_[pos_] == '\r')) end_of_line();
  if (pos_ >= n) return false;
  record_line_ = line_;
  std::size_t count = 0;
  auto slot = [&]() -> std::string& {
    if (count == fields.size()) fields.emplace_back();
    std::string& f = fields[count++];
    f.clear();
    return f;
  };
  for (;;) {
    std::string& field = slot();
    if (pos_ >= n) break;  // a separator ended the text: one more, empty field
    if (s_[pos_] == '"') {
      // Taken before the field is read: count_lines() moves line_ and line_start_ when the field
      // holds line breaks, and the error must name the opening quote.
      const std::size_t open_line = line_;
      const std::size_t open_col = column_of(pos_);
      ++pos_;
      for (;;) {
        const std::size_t q = s_.find('"', pos_);
        if (q == std::string_view::npos) {
          error_ = CsvError{open_line, open_col, "quoted field is not closed"};
          return false;
        }
        field.append(s_.substr(pos_, q - pos_));
        count_lines(pos_, q);
        // A doubled quote adds one quote and the search goes on behind it: "a""b" gives a"b.
        if (q + 1 < n && s_[q + 1] == '"') {
          field += '"';
          pos_ = q + 2;
          continue;
        }
        pos_ = q + 1;
        break;
      }
      if (pos_ >= n) break;
      const char c = s_[pos_];
      if (c == sep_) {
        ++pos_;
        continue;
      }
      if (c == '\r' || c == '\n') {
        end_of_line();
        break;
      }
      error_ = CsvError{line_, column_of(pos_), "text after the closing quote of a field"};
      return false;
    }
    std::size_t e = pos_;
    while (e < n && s_[e] != sep_ && s_[e] != '\n' && s_[e] != '\r') ++e;
    field.assign(s_.substr(pos_, e - pos_));
    pos_ = e;
    if (pos_ >= n) break;
    if (s_[pos_] == sep_) {
      ++pos_;
      continue;
    }
    end_of_line();
    break;
  }
  // Strings left from a longer record before this one go here. The error returns skip this step,
  // so fields is meaningful only after true.
  fields.resize(count);
  return true;
}

char guess_separator(std::string_view header_line) {
  constexpr std::array<char, 3> kCandidates{',', ';', '\t'};
  std::array<int, 3> seen{};
  bool quoted = false;
  for (char c : header_line) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    for (std::size_t i = 0; i < kCandidates.size(); ++i) {
      if (c == kCandidates[i]) ++seen[i];
    }
  }
  std::size_t best = 0;
  for (std::size_t i = 1; i < kCandidates.size(); ++i) {
    // Only a higher count wins, so a tie goes to the earlier candidate: a;b,c gives a comma.
    if (seen[i] > seen[best]) best = i;
  }
  return kCandidates[best];
}

}  // namespace kv::base
