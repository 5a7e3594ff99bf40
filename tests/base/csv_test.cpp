/*
 * Feeds small CSV texts to CsvReader and compares the records, line numbers, cut fields and error
 * places that come out. Two tables, one of well-formed and one of malformed texts, serve both the
 * tests that hand a text over whole and the test that hands it over in pieces, so a row added to
 * either is checked both ways. A reader is drained by calling next until it returns false; only
 * then does error tell a normal end from a malformed text.
 */
#include "base/csv.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::base {
namespace {

using Records = std::vector<std::vector<std::string>>;

// A reader of text handed over in pieces of n bytes (0: all at once).
CsvReader reader(std::string_view text, char sep, std::size_t n = 0,
                 std::size_t max_field = std::string::npos) {
  // The limit is not passed on here: a caller that wants max_field to count must give an n above
  // 0.
  if (n == 0) return CsvReader(text, sep);
  // The lambda keeps only a view, so the text must outlive the reader. Being mutable, it moves its
  // own position on at each call.
  return CsvReader(
      [text, n, at = std::size_t{0}]() mutable {
        // Without the min, substr would throw once the position has passed the end. Four bytes in
        // pieces of 3 give 3 bytes, then 1, then an empty piece with the position at 6, and that
        // empty piece is how the end is told.
        const std::string_view piece = text.substr(std::min(at, text.size()), n);
        at += n;
        return piece;
      },
      sep, max_field);
}

Records read_all(std::string_view text, char sep = ',', std::size_t n = 0) {
  CsvReader r = reader(text, sep, n);
  Records out;
  std::vector<std::string> f;
  while (r.next(f)) out.push_back(f);
  // next returns false on an error as well, so without this check a broken text would pass for a
  // short one.
  EXPECT_FALSE(r.error()) << r.error()->message;
  return out;
}

struct Case {
  const char* name;
  std::string text;
  char sep;
  Records expected;
};

const std::vector<Case>& good_cases() {
  static const std::vector<Case> cases = {
      {"plain", "a,b,c\n1,2,3\n", ',', {{"a", "b", "c"}, {"1", "2", "3"}}},
      {"crlf and no final line end", "a,b\r\n1,2", ',', {{"a", "b"}, {"1", "2"}}},
      {"lone cr", "a\rb\r", ',', {{"a"}, {"b"}}},
      {"quoted separator", "\"x,y\",z\n", ',', {{"x,y", "z"}}},
      {"doubled quote", "\"say \"\"hi\"\"\",2\n", ',', {{"say \"hi\"", "2"}}},
      {"quoted line break", "\"one\ntwo\",3\nnext\n", ',', {{"one\ntwo", "3"}, {"next"}}},
      {"quoted crlf kept", "\"one\r\ntwo\"\r\n", ',', {{"one\r\ntwo"}}},
      {"empty fields", ",,\n", ',', {{"", "", ""}}},
      {"trailing separator at the end", "a,", ',', {{"a", ""}}},
      {"empty quoted field", "\"\",x\n", ',', {{"", "x"}}},
      {"empty lines skipped", "\n\na\n\r\n\nb\n", ',', {{"a"}, {"b"}}},
      {"quote inside an unquoted field", "12\" single,x\n", ',', {{"12\" single", "x"}}},
      {"semicolons", "a;\"b;c\";d\n", ';', {{"a", "b;c", "d"}}},
      {"tabs, commas are text", "a,b\tc\n", '\t', {{"a,b", "c"}}},
      {"utf-8 passes through", "Zoë,Ωmega\n", ',', {{"Zoë", "Ωmega"}}},
      {"cr then lf in quotes", "\"a\r\nb\"\r\nc\r", ',', {{"a\r\nb"}, {"c"}}},
  };
  return cases;
}

// Line and column count from 1 and name the place the error must report.
struct Bad {
  std::string text;
  std::size_t line;
  std::size_t column;
  const char* message;
};

const std::vector<Bad>& bad_cases() {
  static const std::vector<Bad> cases = {
      {"a,b\n1,\"open\n2,3\n", 2, 3, "quoted field is not closed"},
      {"\"x\"y,z\n", 1, 4, "text after the closing quote of a field"},
      {"ok\nÄö,\"é\"x\n", 2, 7, "text after the closing quote of a field"},
      {"a\n\"b\nc\"d\n", 3, 3, "text after the closing quote of a field"},
      {"a\n\"b\r\nc\"d\n", 3, 3, "text after the closing quote of a field"},
  };
  return cases;
}

TEST(CsvReader, ReadsRecordsAsRfc4180Describes) {
  for (const auto& c : good_cases()) {
    EXPECT_EQ(read_all(c.text, c.sep), c.expected) << c.name;
  }
}

// Pieces may end anywhere: inside a field, a quote pair, a CRLF, a UTF-8 sequence.
TEST(CsvReader, ReadsTheSameInPiecesOfAnySize) {
  for (std::size_t n : {1, 2, 3, 7}) {
    for (const auto& c : good_cases()) {
      EXPECT_EQ(read_all(c.text, c.sep, n), c.expected) << c.name << " in pieces of " << n;
    }
    for (const auto& c : bad_cases()) {
      CsvReader r = reader(c.text, ',', n);
      std::vector<std::string> f;
      while (r.next(f)) {
      }
      ASSERT_TRUE(r.error()) << c.text;
      EXPECT_EQ(r.error()->line, c.line) << c.text << " in pieces of " << n;
      EXPECT_EQ(r.error()->column, c.column) << c.text << " in pieces of " << n;
    }
    CsvReader r = reader("h\n\"a\nb\r\nc\"\nnext\n\nlast\n", ',', n);
    std::vector<std::string> f;
    std::vector<std::size_t> lines;
    while (r.next(f)) lines.push_back(r.line());
    EXPECT_EQ(lines, (std::vector<std::size_t>{1, 2, 5, 7})) << n;
  }
}

// The limit of 5 is in bytes. The first field fits exactly and is not reported as cut; three
// two-byte letters make 6 bytes, so the third is dropped whole and 4 bytes remain.
TEST(CsvReader, CutsAFieldPastItsLimitAsItReads) {
  const std::string text = "short,\"" + std::string(1000, 'q') + "\"," + std::string(1000, 'u') +
                           ",\xC3\xA9\xC3\xA9\xC3\xA9\nnext\n";
  for (std::size_t n : {1, 5, 4096}) {
    CsvReader r = reader(text, ',', n, 5);
    std::vector<std::string> f;
    ASSERT_TRUE(r.next(f));
    EXPECT_EQ(f, (Records::value_type{"short", "qqqqq", "uuuuu", "\xC3\xA9\xC3\xA9"})) << n;
    // Indexes of the cut fields, from 0, for the latest record only: the next record must find the
    // list empty.
    EXPECT_EQ(r.cut(), (std::vector<std::size_t>{1, 2, 3})) << n;
    ASSERT_TRUE(r.next(f));
    EXPECT_EQ(f, (Records::value_type{"next"}));
    EXPECT_TRUE(r.cut().empty());
    EXPECT_EQ(r.line(), 2u);
  }
}

TEST(CsvReader, CountsLinesAcrossQuotedLineBreaks) {
  CsvReader r("h\n\"a\nb\nc\"\nnext\n\nlast\n");
  std::vector<std::string> f;
  std::vector<std::size_t> lines;
  while (r.next(f)) lines.push_back(r.line());
  EXPECT_EQ(lines, (std::vector<std::size_t>{1, 2, 5, 7}));
}

TEST(CsvReader, ReusesTheFieldVectorAndShrinksIt) {
  CsvReader r("a,b,c\nd\n");
  std::vector<std::string> f;
  ASSERT_TRUE(r.next(f));
  EXPECT_EQ(f.size(), 3u);
  ASSERT_TRUE(r.next(f));
  EXPECT_EQ(f, (std::vector<std::string>{"d"}));
  EXPECT_FALSE(r.next(f));
}

TEST(CsvReader, MalformedInputStopsWithItsPlace) {
  for (const auto& c : bad_cases()) {
    CsvReader r(c.text);
    std::vector<std::string> f;
    while (r.next(f)) {
    }
    ASSERT_TRUE(r.error()) << c.text;
    EXPECT_EQ(r.error()->line, c.line) << c.text;
    EXPECT_EQ(r.error()->column, c.column) << c.text;
    EXPECT_EQ(r.error()->message, c.message) << c.text;
    EXPECT_FALSE(r.next(f)) << "an error is final";
  }
}

TEST(CsvReader, GuessesTheSeparatorFromTheHeader) {
  EXPECT_EQ(guess_separator("album,artist,genre"), ',');
  EXPECT_EQ(guess_separator("Album;Artist;Genre"), ';');
  EXPECT_EQ(guess_separator("Album\tArtist\tGenre"), '\t');
  // If the quoted part counted, its two semicolons would tie with the two commas outside it.
  EXPECT_EQ(guess_separator("\"a;b;c\",d,e"), ',');  // quoted separators do not count
  // A header of one column holds no separator at all, and the comma is the default.
  EXPECT_EQ(guess_separator("title"), ',');
}

}  // namespace
}  // namespace kv::base
