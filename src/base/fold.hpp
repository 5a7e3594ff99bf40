// Letter case and accents: the folded form that keys compare, and capitals.
//
// fold(): the compatibility decomposition of the text (NFKD) without its combining marks,
// then Unicode full case folding. So é, É, e and E fold alike, as do Ł and ł, Ω and ω,
// К and к, ß and ss, the ligature ﬁ and fi, fullwidth Ａ and a, half-width ｶ and カ. The
// result is lower case. A byte that is not UTF-8 is kept as it is.
// fold() depends only on the Unicode data of the utf8proc library: fold_rule() names the
// rule together with that data's Unicode version, so that keys folded under another rule
// or another Unicode version can be told apart and folded again.
#pragma once

#include <string>
#include <string_view>

namespace kv::base {

std::string fold(std::string_view text);

// The name of the folding rule, with the Unicode version of the library's data.
std::string fold_rule();

// Every character turned into its capital, one for one (a character without a one-letter
// capital stays), so that the characters keep their places.
std::string upper(std::string_view text);

}  // namespace kv::base
