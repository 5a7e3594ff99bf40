// The normal form C of stored text.
#include "base/nfc.hpp"

#include <gtest/gtest.h>

namespace kv::base {
namespace {

TEST(Nfc, ComposesWhatUnicodeComposesAndKeepsTheRest) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Cafe\u0301", "Caf\u00e9"},                  // e + acute
      {"e\u0323\u0302", "\u1ec7"},                   // e + dot below + circumflex: ệ
      {"e\u0302\u0323", "\u1ec7"},                   // the marks in the other order too
      {"q\u0301", "q\u0301"},                        // no precomposed q with acute
      {"\u1112\u1161\u11ab", "\ud55c"},              // hangul letters: 한
      {"\u212b", "\u00c5"},                          // the angstrom sign is Å
      {"\u2126", "\u03a9"},                          // the ohm sign is Ω
      {"\ufb01", "\ufb01"},                          // compatibility forms stay (fi ligature)
      {"\u4e2d\u6587", "\u4e2d\u6587"},
      {"plain ascii", "plain ascii"},
      {"\xC3" "e\u0301", "\xC3\u00e9"},  // a stray byte stays, the rest is composed
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nfc(c.in), c.out) << c.in;
    EXPECT_EQ(nfc(std::string(nfc(c.in))), nfc(c.in)) << "normalising twice changes nothing";
  }
}

TEST(Nfc, WideTextOfCharactersAndNonCharacters) {
  EXPECT_EQ(nfc(std::u32string(U"Cafe\u0301")), U"Caf\u00e9");
  // Values that are no character (placeholders of the screen, say) are kept where they are.
  const std::u32string odd{U'a', U'\u0301', static_cast<char32_t>(0xFFFFFFFF), U'e', U'\u0301'};
  EXPECT_EQ(nfc(odd), (std::u32string{U'\u00e1', static_cast<char32_t>(0xFFFFFFFF), U'\u00e9'}));
}

}  // namespace
}  // namespace kv::base
