// The printer stream read as a dot-matrix printer reads it: which bytes are codes, text,
// head movements, and which are skipped.
#include "print/stream.hpp"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <string>
#include <vector>

namespace kv::print {
namespace {

// Each literal is split after the escape because a hex escape takes in all the hex digits that
// follow: E, F, 2 and 0 are hex digits too, so written in one piece they would become part of the
// escape's value.
const Codes kDefault{"\x0F", "\x12", "\x1B" "E", "\x1B" "F", "\x1B" "2", "\x1B" "0"};

// What the head did, one event per token: a glyph as itself ("[2]" after a wide one), "_"
// for a blank, "^" before a mark, <CR> <LF> <FF>, and {c b 8} for the mode after a code.
class Recorder : public Listener {
 public:
  std::string events;
  void glyph(char32_t c, int cells) override {
    events += utf8(c);
    if (cells != 1) events += '[' + std::to_string(cells) + "]";
  }
  void mark(char32_t c) override { events += '^' + utf8(c); }
  // One underscore per cell, so a run of blanks records the same text whether it arrives in one
  // call or in several.
  void blank(int cells) override { events += std::string(static_cast<std::size_t>(cells), '_'); }
  void carriage_return() override { events += "<CR>"; }
  void line_feed() override { events += "<LF>"; }
  void form_feed() override { events += "<FF>"; }
  // Records the whole state after the change, not the change itself: bold switched on while
  // compressed gives {cb}, and {} means that everything is off again.
  void mode(const Mode& m) override {
    events += std::string("{") + (m.compressed ? "c" : "") + (m.bold ? "b" : "") + (m.eight_lpi ? "8" : "") + "}";
  }

 private:
  static std::string utf8(char32_t c) {
    // Four bytes hold the longest UTF-8 sequence. The encoder adds no terminating zero, so the
    // string is built from the returned length.
    utf8proc_uint8_t buf[4];
    const auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), buf);
    return std::string(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
  }
};

struct Case {
  const char* name;
  std::vector<std::string> writes;  // the stream, in the pieces it is written in
  std::string expected;
  // Cases that name no codes of their own run with the defaults.
  Codes codes = kDefault;
};

// Feeds the pieces in order through one Stream, so whatever it holds back from one piece meets the
// next. The end() call comes last, when a code or character still incomplete can only be dropped.
std::string read(const Case& c) {
  Recorder r;
  Stream s(c.codes, r);
  for (const auto& w : c.writes) s.feed(w);
  s.end();
  return r.events;
}

TEST(PrinterStream, ReadsCodesTextAndHeadMovesAsAPrinterDoes) {
  Codes changed = kDefault;
  changed.bold_on = "\x1B" "G";
  Codes textual = kDefault;
  textual.bold_on = 'B';  // no control character: a printer prints it as text
  Codes leading = kDefault;
  leading.bold_on = " \x1B" "E";
  Codes prefix = kDefault;
  // Esc E alone is already the bold code, so the reader has to look one byte further before it
  // decides: Esc E1 gives {c}, while Esc E followed by y gives {cb} and then y.
  prefix.compress_on = "\x1B" "E1";  // begins with the bold code
  Codes blank = kDefault;
  blank.bold_on = "          ";

  // In the first case the modes build up and are taken back one by one: {c}, {cb}, {cb8}, then
  // {cb}, {c} and {}. The case with a zero byte passes its length of 5, since the literal would
  // otherwise end at that byte.
  const Case cases[] = {
      {"every default code sets its mode",
       {"\x0F" "a\x1B" "Eb\x1B" "0c\x1B" "2\x1B" "F\x12" "d"},
       "{c}a{cb}b{cb8}c{cb}{c}{}d"},
      {"the padding of a stored code is printed as blanks", {"\x1B" "E        X"}, "{b}________X"},
      {"CR, LF and FF move the head", {"ab\rc\n\fd"}, "ab<CR>c<LF><FF>d"},
      {"a code cut between two writes is put together", {"x\x1B", "Ey"}, "x{b}y"},
      {"a changed code is the one recognised", {"\x1B" "G" "a\x1B" "Eb"}, "{b}ab", changed},
      {"a code without a control character prints as text", {"aBc"}, "aBc", textual},
      {"the text before a code's control character prints", {" \x1B" "Ex"}, "_{b}x", leading},
      {"the longest code is found whole", {"\x1B" "E1x\x1B" "Ey"}, "{c}x{cb}y", prefix},
      {"a blank code recognises nothing", {"\x1B" "Ex"}, "x", blank},
      {"an unknown command is skipped with its letter", {"a\x1BQb"}, "ab"},
      {"an Esc before a control byte leaves that byte", {"a\x1B\rb"}, "a<CR>b"},
      {"other control bytes are skipped", {std::string("a\x07\x00\x7F" "b", 5)}, "ab"},
      {"bytes that are not UTF-8 are skipped", {"A\xFF" "B\xC3" "C"}, "ABC"},
      {"a character cut between two writes is put together", {"caf\xC3", "\xA9!"}, "caf\xC3\xA9!"},
      {"a wide character takes two cells", {"\xE6\x97\xA5x"}, "\xE6\x97\xA5[2]x"},
      {"a combining mark goes over its letter", {"e\xCC\x81"}, "e^\xCC\x81"},
      {"bidirectional and zero-width marks are skipped", {"a\xE2\x80\xAE" "b\xE2\x80\x8B" "c"}, "abc"},
      {"a C1 control keeps its column and prints nothing", {"a\xC2\x85" "b"}, "a_b"},
      {"an unassigned code point keeps its column", {"a\xCD\xB8" "b"}, "a_b"},
      {"a soft hyphen takes no column", {"a\xC2\xAD" "b"}, "ab"},
      {"a no-break space is a blank", {"a\xC2\xA0" "b"}, "a_b"},
      {"a code cut at the end of the stream is dropped", {"a\x1B"}, "a"},
      {"a character cut at the end of the stream is dropped", {"a\xE6\x97"}, "a"},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c), c.expected) << c.name;
}

TEST(PrinterStream, EveryCutOfAStreamReadsTheSame) {
  const std::string stream = "\r \x1B" "E        \rCategory:  Rock\r\n\r\x0F" "caf\xC3\xA9 \xE6\x97\xA5\x1B" "0\f";
  const std::string whole = read({"whole", {stream}, ""});
  // Starting at 1 and stopping before the size keeps both pieces non-empty. The cuts fall inside
  // each escape code and between the bytes of the two- and three-byte characters.
  for (std::size_t cut = 1; cut < stream.size(); ++cut) {
    EXPECT_EQ(read({"cut", {stream.substr(0, cut), stream.substr(cut)}, ""}), whole) << "cut at " << cut;
  }
}

TEST(PrinterStream, ComposesAMarkWithItsLetter) {
  EXPECT_EQ(composed(U'e', U'\u0301'), U'\u00E9');
  // A pair without a precomposed character gives 0.
  EXPECT_EQ(composed(U'x', U'\u0301'), 0u);
}

}  // namespace
}  // namespace kv::print
