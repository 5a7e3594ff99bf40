/*
 * Checks how the bytes of an input file become UTF-8 text and how a text is then fitted to a
 * field. decode turns to Windows-1252 when the bytes are not UTF-8, unless a byte-order mark or
 * the caller's flag declares them UTF-8; then it throws a FileError. field_value normalises,
 * cleans and cuts a value, and adds what it changed to the Report passed in, so the counts in the
 * last test build up from call to call.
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
  // The literal is split because a hex escape takes every hex digit that follows, and the "a"
  // would become part of it.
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
  EXPECT_THROW(decode("{\"a\": \"\xE9\"}", true), FileError);
}

TEST(TextRules, NormalFormControlCharactersAndWidth) {
  Report report;
  const Place p = Place::at_line(7);
  EXPECT_EQ(field_value("Cafe\xCC\x81", 40, "title", p, report), "Café");  // e + U+0301
  EXPECT_TRUE(report.notices.empty());
  EXPECT_EQ(field_value("two\nlines\tand tab", 40, "comment", p, report), "two lines and tab");
  EXPECT_EQ(report.summary.fields_changed, 1);
  // The limit counts characters, not bytes: "Ωmega " makes 6 and "Ωmeg" 4, so "a Ωmega" is left
  // out even though Ω takes two bytes.
  EXPECT_EQ(field_value("Ωmega Ωmega Ωmega", 10, "media", p, report), "Ωmega Ωmeg");
  EXPECT_EQ(report.summary.fields_cut, 1);
  ASSERT_EQ(report.notices.size(), 2u);
  EXPECT_EQ(report.notices[1].text, "media cut to 10 characters (\"a Ωmega\" left out)");
  EXPECT_EQ(report.notices[1].place.line, 7u);
  // Trailing blanks carry no meaning: nothing is cut.
  EXPECT_EQ(field_value("1234567890   ", 10, "media", p, report), "1234567890   ");
  EXPECT_EQ(report.summary.fields_cut, 1);
}

}  // namespace
}  // namespace kv::exchange
