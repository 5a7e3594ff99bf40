/*
 * Checks how bytes from outside become UTF-8 values. decode settles the encoding of a whole text
 * by its byte-order mark, its flag and its content, and takes Windows-1252 only when neither mark
 * nor flag calls for UTF-8. field_value then works on one field: it composes letters, replaces
 * control characters, cuts to the width and, if asked, trims, and it counts what it did in the
 * caller's Report. Counts add up over calls, so a test either expects running totals or starts a
 * new report per case.
 */
#include "exchange/encoding.hpp"

#include <gtest/gtest.h>

#include "exchange/text_rules.hpp"

namespace kv::exchange {
namespace {

TEST(Encoding, FindsTheFirstByteThatIsNotUtf8) {
  EXPECT_EQ(invalid_utf8_at("plain ascii text, long enough for the fast path"), std::string::npos);
  EXPECT_EQ(invalid_utf8_at("Zoë Ωmega 中島 😀"), std::string::npos);
  EXPECT_EQ(invalid_utf8_at("Bj\xF6rk"), 2u);           // Windows-1252 ö
  EXPECT_EQ(invalid_utf8_at("abc\xC3"), 3u);            // cut short
  // C0 AF would spell 2F, the slash, in two bytes where one is enough.
  EXPECT_EQ(invalid_utf8_at("\xC0\xAF"), 0u);           // overlong
  EXPECT_EQ(invalid_utf8_at("\xED\xA0\x80"), 0u);       // surrogate
  EXPECT_EQ(invalid_utf8_at("12345678\xF5\x80\x80\x80"), 8u);  // above U+10FFFF
}

TEST(Encoding, WindowsCodePageBecomesUtf8) {
  EXPECT_EQ(windows1252_to_utf8("Bj\xF6rk \x93Live\x94 \x80 \x96"), "Björk “Live” € –");
  EXPECT_EQ(windows1252_to_utf8("\x81"), "\xC2\x81");  // undefined: the C1 control
}

TEST(Encoding, DecodesByMarkDeclarationAndContent) {
  Text plain = decode("a,b\n", false);
  EXPECT_EQ(plain.encoding, Encoding::Utf8);
  EXPECT_EQ(plain.view, "a,b\n");
  // The mark is not part of the view. The literal is split because the a is a hex digit and would
  // join the escape.
  Text bom = decode("\xEF\xBB\xBF" "a;b\n", false);
  EXPECT_EQ(bom.encoding, Encoding::Utf8Bom);
  EXPECT_EQ(bom.view, "a;b\n");
  Text old = decode("Caf\xE9\n", false);
  EXPECT_EQ(old.encoding, Encoding::Windows1252);
  EXPECT_EQ(old.view, "Café\n");
  try {
    decode("\xEF\xBB\xBF" "ok\nZo\xEB,x\n", false);
    FAIL() << "a file with a byte-order mark is declared UTF-8";
  } catch (const FileError& e) {
    EXPECT_EQ(e.place.text(), "line 2, column 3");
  }
  // The flag demands UTF-8: the byte E9, which was taken for Windows-1252 above, is an error here.
  EXPECT_THROW(decode("{\"a\": \"\xE9\"}", true), FileError);
}

TEST(TextRules, NormalFormControlCharactersAndWidth) {
  Report report;
  const Place p = Place::at_line(7);
  EXPECT_EQ(field_value("Cafe\xCC\x81", 40, "title", p, report, Texts::AsWritten),
            "Café");  // e + U+0301
  EXPECT_TRUE(report.notices.empty());
  EXPECT_EQ(field_value("two\nlines\tand tab", 40, "comment", p, report, Texts::AsWritten),
            "two lines and tab");
  EXPECT_EQ(report.summary.fields_changed, 1);
  // The limit counts characters, not bytes: the ten that are kept take 12 bytes, as each Ω has
  // two.
  EXPECT_EQ(field_value("Ωmega Ωmega Ωmega", 10, "media", p, report, Texts::AsWritten),
            "Ωmega Ωmeg");
  EXPECT_EQ(report.summary.fields_cut, 1);
  ASSERT_EQ(report.notices.size(), 2u);
  EXPECT_EQ(report.notices[1].text, "media cut to 10 characters (\"a Ωmega\" left out)");
  EXPECT_EQ(report.notices[1].place.line, 7u);
  // Trailing blanks carry no meaning: nothing is cut.
  EXPECT_EQ(field_value("1234567890   ", 10, "media", p, report, Texts::AsWritten),
            "1234567890   ");
  EXPECT_EQ(report.summary.fields_cut, 1);
}

TEST(TextRules, CleanedTextsLoseWhiteSpaceAtTheirEndsAndEveryByteOrderMark) {
  struct Case {
    const char* raw;
    const char* value;
    bool trimmed;
    int marks;
  };
  const Case cases[] = {
      {" Rasta Mission", "Rasta Mission", true, 0},
      {"Rasta Mission", "Rasta Mission", false, 0},
      {"\t\r\nTwo  inner  blanks kept\r\n", "Two  inner  blanks kept", true, 0},
      {"\xC2\xA0\xE2\x80\x83\xE3\x80\x80Wide\xE2\x80\xAF", "Wide", true,
       0},  // U+00A0, 2003, 3000, 202F
      {"\xEF\xBB\xBFLead", "Lead", false, 1},
      {"In\xEF\xBB\xBFside\xEF\xBB\xBF", "Inside", false, 2},
      {" \xEF\xBB\xBF ", "", true, 1},
      {"\x01"
       "Control at the front",
       "Control at the front", true, 0},
      {"\xE2\x80\x8BZero width space is no white space",
       "\xE2\x80\x8BZero width space is no white space", false, 0},
      {"Ωmega ", "Ωmega", true, 0},
  };
  for (const Case& c : cases) {
    Report report;
    EXPECT_EQ(field_value(c.raw, 40, "title", Place::at_line(3), report, Texts::Cleaned), c.value)
        << c.raw;
    EXPECT_EQ(report.summary.fields_trimmed, c.trimmed ? 1 : 0) << c.raw;
    EXPECT_EQ(report.summary.marks_removed, c.marks) << c.raw;
    // Marks give one notice per field, however many were removed, and the control character gives
    // one of its own. Trimming is counted without a notice. The leading 01 becomes a blank, which
    // is then trimmed.
    EXPECT_EQ(report.notices.size(), (c.marks > 0 ? 1u : 0u) + (c.raw[0] == '\x01' ? 1u : 0u))
        << c.raw;
  }
  Report report;
  EXPECT_EQ(field_value(" \xEF\xBB\xBF"
                        "As written ",
                        40, "title", Place::at_line(3), report, Texts::AsWritten),
            " \xEF\xBB\xBF"
            "As written ");
  EXPECT_TRUE(report.notices.empty());
  EXPECT_EQ(report.summary.fields_trimmed, 0);
}

}  // namespace
}  // namespace kv::exchange
