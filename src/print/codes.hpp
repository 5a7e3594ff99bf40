// The printer codes of the settings record, as the reports and labels send them.
//
// Each is the text of its field (up to 10 characters, blank-padded when printed). The
// renderers recognise a code from its first control character to its last character that
// is not a blank; what stands before the control character, and the padding after it, the
// printer prints as text and blanks. A code without a control character is not a command
// a printer could tell from text, so it is printed as text too.
#pragma once

#include <string>

namespace kv::print {

struct Codes {
  std::string compress_on, compress_off;
  std::string bold_on, bold_off;
  std::string lpi6, lpi8;
};

}  // namespace kv::print
