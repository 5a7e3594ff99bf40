// Key folding across scripts, the capitals of the medium tests, and the rule's name.
#include "base/fold.hpp"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <string>

namespace kv::base {
namespace {

// One row of the fold table. In a row's text, a \x escape followed by a letter that is also a hex
// digit needs the literal split in two, as before the last "e" of the non-UTF-8 row, or the escape
// would swallow the letter.
struct FoldCase {
  const char* name;
  const char* text;
  const char* folded;
};

// Texts of many scripts and the key each folds to.
const FoldCase kFoldCases[] = {
    {"ascii letters only change case", "Hello, World! 42_x", "hello, world! 42_x"},
    {"latin-1 accent", "\u00c9tude", "etude"},
    {"accent typed after its letter", "E\u0301tude", "etude"},
    {"polish", "\u0141\u00d3D\u0179", "\u0142odz"},  // ŁÓDŹ -> łodz: Ł has no decomposition
    {"polish small", "\u0142\u00f3d\u017a", "\u0142odz"},
    {"greek", "\u03a9mega", "\u03c9mega"},
    {"greek final sigma", "\u03a3\u0399\u03a3\u03a5\u03a6\u039f\u03a3", "\u03c3\u03b9\u03c3\u03c5\u03c6\u03bf\u03c3"},
    {"greek tonos", "\u039f\u03b4\u03cd\u03c3\u03c3\u03b5\u03b9\u03b1", "\u03bf\u03b4\u03c5\u03c3\u03c3\u03b5\u03b9\u03b1"},
    {"greek iota subscript", "\u1fb3", "\u03b1"},  // ᾳ: α with its subscript mark removed
    {"cyrillic", "\u041a\u0418\u041d\u041e", "\u043a\u0438\u043d\u043e"},  // КИНО
    {"cyrillic yo", "\u0401\u043b\u043a\u0430", "\u0435\u043b\u043a\u0430"},  // Ёлка -> елка
    {"german sharp s", "Stra\u00dfe", "strasse"},
    {"ligature", "\ufb01n", "fin"},
    {"dz digraph", "\u01c5", "dz"},
    {"turkish dotted capital", "\u0130stanbul", "istanbul"},
    {"vietnamese", "Ti\u1ebfng Vi\u1ec7t", "tieng viet"},
    {"fullwidth latin", "\uff21\uff22\uff43", "abc"},
    {"halfwidth katakana", "\uff76\uff97\uff75\uff79", "\u30ab\u30e9\u30aa\u30b1"},
    {"voiced kana lose their mark", "\u30ac", "\u30ab"},
    {"chinese and kana stay", "\u4e2d\u5cf6\u307f\u3086\u304d", "\u4e2d\u5cf6\u307f\u3086\u304d"},
    {"hangul decomposes to its letters", "\ud55c", "\u1112\u1161\u11ab"},
    {"hebrew points", "\u05e9\u05c1\u05b8\u05dc\u05d5\u05b9\u05dd", "\u05e9\u05dc\u05d5\u05dd"},
    {"arabic vowel marks", "\u0645\u064f\u062d\u064e\u0645\u0651\u064e\u062f", "\u0645\u062d\u0645\u062f"},
    {"vulgar fraction", "\u00bd", "1\u20442"},
    {"emoji stays", "\U0001F3B8", "\U0001F3B8"},
    {"a byte that is not utf-8 stays", "\xC3x\xFF\u00c9", "\xC3x\xFF" "e"},
    {"empty", "", ""},
};

// GoogleTest finds this overload through the namespace of FoldCase and shows the row's name when a
// test fails, in place of a dump of the struct.
void PrintTo(const FoldCase& c, std::ostream* os) {
  *os << c.name;
}

class Fold : public ::testing::TestWithParam<FoldCase> {};

TEST_P(Fold, FoldsToTheExpectedKeyAndAgainToTheSame) {
  const FoldCase& c = GetParam();
  EXPECT_EQ(fold(c.text), c.folded);
  // A key may be folded again without harm, so a folded text and a raw one can go through the same
  // call and still match.
  EXPECT_EQ(fold(fold(c.text)), fold(c.text)) << "folding a folded text changes nothing";
}

// Each row runs as a test of its own, named by the function below.
INSTANTIATE_TEST_SUITE_P(Scripts, Fold, ::testing::ValuesIn(kFoldCases),
                         [](const auto& info) {
                           // GoogleTest takes only ASCII letters, digits and underscores here, and
                           // no name twice: "latin-1 accent" becomes "latin_1_accent". Two rows
                           // whose names differ only in blanks or punctuation would therefore
                           // clash.
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST(FoldRule, AsciiFastPathAgreesWithTheLibraryForEveryCharacter) {
  // ASCII text takes a shortcut: each character folded alone must give what the library
  // gives inside a non-ASCII text.
  for (int c = 1; c < 0x80; ++c) {
    // The added é takes the text off the ASCII path and itself folds to e. For 'A' the long way
    // must give "ae", which is fold("A") plus "e".
    const std::string one(1, static_cast<char>(c));
    EXPECT_EQ(fold(one + "\u00e9"), fold(one) + "e") << "character " << c;
  }
}

// The version is asked of the linked library, so the test holds after an upgrade, while the rule's
// name changes whenever the Unicode version does.
TEST(FoldRule, NamesTheUnicodeVersionOfTheLibrary) {
  const std::string rule = fold_rule();
  EXPECT_NE(rule.find(utf8proc_unicode_version()), std::string::npos) << rule;
  EXPECT_NE(rule.find("casefold"), std::string::npos) << rule;
}

// One character gives one character, so ß does not grow into SS here, though fold does turn it
// into ss.
TEST(Upper, TurnsEachCharacterIntoItsCapitalInPlace) {
  EXPECT_EQ(upper("cass c-90"), "CASS C-90");
  EXPECT_EQ(upper("\u00e9t\u00e9 \u0142\u00f3d\u017a \u03c9 \u043a"),
            "\u00c9T\u00c9 \u0141\u00d3D\u0179 \u03a9 \u041a");
  EXPECT_EQ(upper("stra\u00dfe"), "STRA\u1e9eE") << "ß has the one-letter capital ẞ";
  // A character without a capital stays as it is, and so does a stray lead byte; the x after that
  // byte is still raised, not taken as part of a broken sequence.
  EXPECT_EQ(upper("\u4e2d\xC3x"), "\u4e2d\xC3X");
}

}  // namespace
}  // namespace kv::base
