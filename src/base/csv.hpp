// A reader of comma-separated values as RFC 4180 describes them.
//
// Fields are separated by one separator character (comma, semicolon or tab); records end
// at CRLF, LF or a lone CR. A field that starts with a double quote runs to the matching
// closing quote and may hold separators, line breaks and doubled quotes (""), which stand
// for one quote. A quote inside an unquoted field is taken as it stands. Empty lines
// between records are skipped. The reader works on bytes and does not look at the text's
// encoding, except that a field it cuts is cut between UTF-8 sequences.
//
// The text comes in pieces, as it is read: the reader holds no more of it than the piece
// it is in and the record it is reading, and a field longer than its limit is cut as it
// is read (cut() says which).
//
// Malformed input stops the reader with one error and its place: a quoted field that is
// never closed (the place of its opening quote), or text after a closing quote.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::base {

struct CsvError {
  std::size_t line = 0;    // 1 up
  std::size_t column = 0;  // 1 up, in characters (UTF-8 sequences count once)
  std::string message;     // "quoted field is not closed"
};

class CsvReader {
 public:
  // The next piece of the text; empty at its end (and from then on).
  using Pull = std::function<std::string_view()>;

  explicit CsvReader(std::string_view text, char separator = ',');
  // The text from pull; a field is kept to its first max_field bytes.
  CsvReader(Pull pull, char separator, std::size_t max_field = std::string::npos);

  // Reads the next record into fields (their strings are reused). False at the end of
  // the text, or on an error, which error() then describes.
  bool next(std::vector<std::string>& fields);

  std::size_t line() const { return record_line_; }            // line where the last record starts
  std::size_t offset() const { return dropped_ + pos_; }       // bytes read so far
  const std::optional<CsvError>& error() const { return error_; }
  // The fields (0 up) of the last record that were longer than the limit and were cut.
  const std::vector<std::size_t>& cut() const { return cut_; }

 private:
  bool more();  // whether a byte is at pos_, reading the next piece if need be
  std::size_t column_of(std::size_t at) const;
  void end_of_line();  // consumes CRLF, LF or CR at pos_
  void new_line(std::size_t start);
  void count_lines(std::size_t from, std::size_t to);
  void keep(std::string& field, std::size_t index, std::string_view bytes);

  Pull pull_;
  bool ended_ = false;
  std::string buf_;            // the unread text (from pos_) and some read before it
  std::size_t dropped_ = 0;    // bytes of the text before buf_
  char sep_;
  std::size_t max_field_;
  std::size_t pos_ = 0;        // in buf_
  std::size_t line_ = 1;
  std::size_t line_start_ = 0;        // in buf_, when line_chars_ is 0
  std::size_t line_chars_ = 0;        // characters of the line before buf_ (its start dropped)
  std::size_t record_line_ = 0;
  std::optional<CsvError> error_;
  std::vector<std::size_t> cut_;
  bool cutting_ = false;     // the field being read is past its limit
  bool cr_counted_ = false;  // the last piece ended in a CR inside quotes, counted as a line end
};

// The separator a header line uses: whichever of comma, semicolon and tab occurs most
// often outside quotes; a comma when none occurs.
char guess_separator(std::string_view header_line);

}  // namespace kv::base
