// The plain-text rendering: each line as the printer left it, without codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "print/renderer.hpp"
#include "print/streams.hpp"

namespace kv::print {
namespace {

// Runs raw printer streams through text_renderer and compares the lines it hands to its sink with
// the expected text. The table and the report page go through text_of, which cuts the stream into
// pieces, collects the output and requires finish() to succeed; the last test brings its own
// refusing sink. A piece of 0 means one write of the whole stream, and the added 1 keeps the
// loop's step above zero when the stream is empty.
std::string text_of(const std::string& stream, std::size_t piece = 0) {
  std::string out;
  auto r = text_renderer(test::kCodes, [&](std::string_view b) {
    out.append(b);
    return true;
  });
  if (piece == 0) piece = stream.size() + 1;
  for (std::size_t at = 0; at < stream.size(); at += piece) r->write(std::string_view(stream).substr(at, piece));
  EXPECT_TRUE(r->finish());
  return out;
}

TEST(TextRendering, ResolvesEachCellToTheLastCharacterPrintedInIt) {
  const struct {
    const char* name;
    // In "AB\rX\n" the return moves the head back to the first column, X replaces A and B stays,
    // giving "XB".
    std::string stream, expected;
  } cases[] = {
      {"the category line and its overprinted part merge",
       test::padded("Category:", 79) + "\r" + test::blanks(11) + test::padded("Rock     NR:  Dbx", 68) + "\r\n\r",
       "Category:  Rock     NR:  Dbx\n"},
      {"a letter printed over another takes its place", "AB\rX\n", "XB\n"},
      {"a blank printed over a letter leaves it", "AB\r  \n", "AB\n"},
      {"a letter over half a wide character takes the whole of it", "\xE6\x97\xA5\r x\n", " x\n"},
      {"a wide character over two letters", "abc\r\xE6\x97\xA5\n", "\xE6\x97\xA5" "c\n"},
      {"a combining mark composes with its letter", "cafe\xCC\x81\n", "caf\xC3\xA9\n"},
      {"codes are removed, their padding is blank", " \x1B" "E        \rCategory:  Rock\r\n\r", "Category:  Rock\n"},
      {"a line feed returns the head to the margin", "abc\nd\n", "abc\nd\n"},
      {"a form feed stays between the pages", "one\r\n\r\f\rtwo\r\n\r\f\r", "one\n\ftwo\n\f"},
      {"the last line without a line feed is ended", "\rlast", "last\n"},
      {"unknown bytes are not text", "a\xFF\x07\x1BQb\n", "ab\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(c.stream), c.expected) << c.name;
}

TEST(TextRendering, AReportPageComesOutAsItsLines) {
  const std::string stream = test::report_page_stream();
  const std::string text = text_of(stream);
  // A cut every 7 bytes can fall inside a code or between a return and its line feed, so the
  // renderer has to keep its state from one write to the next.
  EXPECT_EQ(text, text_of(stream, 7)) << "the same in pieces of 7 bytes";
  EXPECT_EQ(text.find('\x1B'), std::string::npos);
  EXPECT_NE(text.find("\n                           Report by Categories\n"), std::string::npos);
  EXPECT_NE(text.find("\n\nCategory:  Rock\n\n  The Beatles\n    Abbey Road"), std::string::npos);
  // Two pages of 59 lines, each followed by a form feed.
  const auto ff = text.find('\f');
  // Fatal, because ff becomes an iterator offset below and npos would point outside the text.
  ASSERT_NE(ff, std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(ff), '\n'), 59);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 2);
  EXPECT_EQ(text.back(), '\f');
}

TEST(TextRendering, ASinkThatRefusesMakesFinishFail) {
  auto r = text_renderer(test::kCodes, [](std::string_view) { return false; });
  r->write("some text\n");
  EXPECT_FALSE(r->finish());
  EXPECT_FALSE(r->error().empty());
}

}  // namespace
}  // namespace kv::print
