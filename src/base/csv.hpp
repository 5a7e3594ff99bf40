// A reader of comma-separated values as RFC 4180 describes them.
//
// Fields are separated by one separator character (comma, semicolon or tab); records end
// at CRLF, LF or a lone CR. A field that starts with a double quote runs to the matching
// closing quote and may hold separators, line breaks and doubled quotes (""), which stand
// for one quote. A quote inside an unquoted field is taken as it stands. Empty lines
// between records are skipped. The reader works on bytes and does not look at the text's
// encoding; it never copies the whole text.
//
// Malformed input stops the reader with one error and its place: a quoted field that is
// never closed (the place of its opening quote), or text after a closing quote.
#pragma once

#include <cstddef>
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
  explicit CsvReader(std::string_view text, char separator = ',');

  // Reads the next record into fields (their strings are reused). False at the end of
  // the text, or on an error, which error() then describes.
  bool next(std::vector<std::string>& fields);

  std::size_t line() const { return record_line_; }  // line where the last record starts
  std::size_t offset() const { return pos_; }        // bytes read so far
  const std::optional<CsvError>& error() const { return error_; }

 private:
  std::size_t column_of(std::size_t at) const;
  void end_of_line();  // consumes CRLF, LF or CR at pos_
  void count_lines(std::size_t from, std::size_t to);

  std::string_view s_;
  char sep_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  std::size_t line_start_ = 0;
  std::size_t record_line_ = 0;
  std::optional<CsvError> error_;
};

// The separator a header line uses: whichever of comma, semicolon and tab occurs most
// often outside quotes; a comma when none occurs.
char guess_separator(std::string_view header_line);

}  // namespace kv::base
