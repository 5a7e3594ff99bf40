/*
 * Splits separated text into records, one for each successful call of next(), while the text comes
 * in pieces from a pull function. more() must be asked before buf_[pos_] is read: it swaps a
 * used-up buffer for the next piece, so positions and views into buf_ do not hold across it. The
 * line counters are carried over that swap, which lets an error name its place. Field bytes pass
 * through keep(), which applies the limit. Once error_ is set, next() gives nothing more.
 */
#include "base/csv.hpp"

#include <array>
#include <cstring>

#include "base/utf8.hpp"

namespace kv::base {

namespace {

// Counts the bytes that do not continue a UTF-8 sequence, so a character split between two pieces
// counts once, with its first byte.
std::size_t characters(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

}  // namespace

CsvReader::CsvReader(std::string_view text, char separator)
    : CsvReader(
          [text, given = false]() mutable -> std::string_view {
            // The text is first looked at when next() runs, not here, so what the view points to
            // must live until then; buf_ then holds a copy.
            if (given) return {};
            given = true;
            return text;
          },
          separator) {}

CsvReader::CsvReader(Pull pull, char separator, std::size_t max_field)
    : pull_(std::move(pull)), sep_(separator), max_field_(max_field) {}

bool CsvReader::more() {
  if (pos_ < buf_.size()) return true;
  if (ended_) return false;
  // Everything in the buffer is read: what the line had of it is kept as a count.
  line_chars_ += characters(std::string_view(buf_).substr(line_start_));
  line_start_ = 0;
  // pos_ equals buf_.size() here, so moving that length into dropped_ leaves offset() unchanged.
  dropped_ += buf_.size();
  buf_.clear();
  pos_ = 0;
  for (;;) {
    const std::string_view piece = pull_();
    if (piece.empty()) {
      ended_ = true;
      return false;
    }
    buf_.assign(piece);
    return true;
  }
}

std::size_t CsvReader::column_of(std::size_t at) const {
  // In the line ab,"x the quote is at index 3: 0 + 3 + 1 makes column 4.
  return line_chars_ + characters(std::string_view(buf_).substr(line_start_, at - line_start_)) + 1;
}

void CsvReader::new_line(std::size_t start) {
  ++line_;
  line_start_ = start;
  line_chars_ = 0;
}

void CsvReader::end_of_line() {
  if (buf_[pos_] == '\r') {
    ++pos_;
    if (more() && buf_[pos_] == '\n') ++pos_;
  } else {
    ++pos_;
  }
  new_line(pos_);
}

// Line breaks inside quotes do not end the record but still move the line count. A CRLF counts at
// its LF; a CR that is the last byte of the piece counts at once, and cr_counted_ keeps an LF at
// the start of the next piece from counting again.
void CsvReader::count_lines(std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    const char c = buf_[i];
    if (c == '\n') {
      // The LF of a CRLF whose CR ended the last piece was counted with the CR.
      if (i == 0 && cr_counted_) {
        line_start_ = 1;
      } else {
        new_line(i + 1);
      }
    } else if (c == '\r' && (i + 1 >= buf_.size() || buf_[i + 1] != '\n')) {
      new_line(i + 1);
    }
  }
  cr_counted_ = to > from && to == buf_.size() && buf_[to - 1] == '\r';
}

void CsvReader::keep(std::string& field, std::size_t index, std::string_view bytes) {
  if (cutting_) return;
  if (bytes.size() <= max_field_ - field.size()) {
    field.append(bytes);
    return;
  }
  field.append(bytes.substr(0, max_field_ - field.size()));
  // The limit may fall inside a character: with 4 bytes allowed, "abcé" (5 bytes) is kept as
  // "abc".
  field.resize(field.size() - utf8::incomplete_tail(field));
  cutting_ = true;
  cut_.push_back(index);
}

bool CsvReader::next(std::vector<std::string>& fields) {
  if (error_) return false;
  cut_.clear();
  for (;;) {
    if (!more()) return false;
    const char c = buf_[pos_];
    if (c != '\n' && c != '\r') break;
    end_of_line();  // an empty line
  }
  record_line_ = line_;
  std::size_t count = 0;
  // Hands out the caller's strings again, emptied. Growing fields may move them, so a reference
  // from slot() holds until the next call.
  auto slot = [&]() -> std::string& {
    if (count == fields.size()) fields.emplace_back();
    std::string& f = fields[count++];
    f.clear();
    return f;
  };
  for (;;) {
    std::string& field = slot();
    const std::size_t index = count - 1;
    cutting_ = false;
    if (!more()) break;  // a separator ended the text: one more, empty field
    if (buf_[pos_] == '"') {
      const std::size_t open_line = line_;
      const std::size_t open_col = column_of(pos_);
      ++pos_;
      cr_counted_ = false;
      for (;;) {
        if (!more()) {
          error_ = CsvError{open_line, open_col, "quoted field is not closed"};
          return false;
        }
        const char* q = static_cast<const char*>(
            std::memchr(buf_.data() + pos_, '"', buf_.size() - pos_));
        const std::size_t stop = q ? static_cast<std::size_t>(q - buf_.data()) : buf_.size();
        keep(field, index, std::string_view(buf_).substr(pos_, stop - pos_));
        count_lines(pos_, stop);
        pos_ = stop;
        if (!q) continue;
        ++pos_;
        // The quote may be the last byte of its piece; more() brings the byte that tells a doubled
        // quote from a closing one.
        if (more() && buf_[pos_] == '"') {
          keep(field, index, "\"");
          ++pos_;
          cr_counted_ = false;
          continue;
        }
        break;
      }
      if (!more()) break;
      const char c = buf_[pos_];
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
    for (;;) {
      const std::size_t n = buf_.size();
      std::size_t e = pos_;
      while (e < n && buf_[e] != sep_ && buf_[e] != '\n' && buf_[e] != '\r') ++e;
      keep(field, index, std::string_view(buf_).substr(pos_, e - pos_));
      pos_ = e;
      if (e < n || !more()) break;
    }
    if (!more()) break;
    if (buf_[pos_] == sep_) {
      ++pos_;
      continue;
    }
    end_of_line();
    break;
  }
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
    // The strict comparison leaves a tie to the earlier candidate: a,b;c has one of each and gives
    // the comma.
    if (seen[i] > seen[best]) best = i;
  }
  return kCandidates[best];
}

}  // namespace kv::base
