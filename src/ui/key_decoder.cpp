/*
 * Turns the bytes a terminal sends into key codes, each with the number of bytes it used up.
 * decode_key() sorts by the first bytes: Esc [ goes to csi(), Esc O to ss3(), and the rest are
 * control bytes or UTF-8 characters. csi() gathers the numeric parameters and hands them to
 * tilde_key() or final_key(), which share by_code() for keys sent as character codes. An empty
 * result means that more bytes are needed, while key 0 with a length means bytes to drop. Nothing
 * is kept between calls, so the caller passes an unfinished sequence again with more bytes, or
 * with complete set once no more are expected.
 */
#include "ui/key_decoder.hpp"

#include <vector>

#include "ui/keys.hpp"
#include "base/utf8.hpp"

namespace kv::ui {

namespace {

constexpr unsigned char kEsc = 0x1B;

// The parameter is one more than a set of bits, Shift 1 and Ctrl 4: 5 is Ctrl, 6 is Ctrl with
// Shift. The test for more than 1 matters for 0, where subtracting one would set every bit.
bool ctrl(int modifier) { return modifier > 1 && ((modifier - 1) & 4) != 0; }
bool shift(int modifier) { return modifier > 1 && ((modifier - 1) & 1) != 0; }

// A key given by its character code in CSI 27;m;c~ and CSI c;m u.
int by_code(int code, int modifier) {
  switch (code) {
    case 13:
      return ctrl(modifier) ? key::CtrlEnter : key::Enter;
    case 27:
      return ctrl(modifier) ? key::CtrlEsc : key::Esc;
    case 9:
      return shift(modifier) ? key::ShiftTab : key::Tab;
    case 8:
    case 127:
      return key::Backspace;
    default:
      // The upper bound also turns away the capped value that csi() stores for an oversized
      // number.
      return code >= 32 && code <= 0x10FFFF ? key::of(static_cast<char32_t>(code)) : 0;
  }
}

int tilde_key(int n, int modifier, int third) {
  const bool c = ctrl(modifier);
  switch (n) {
    case 1:
    case 7:
      return c ? key::CtrlPgUp : key::Home;
    case 2:
      return key::Ins;
    case 3:
      return key::Del;
    case 4:
    case 8:
      return c ? key::CtrlPgDn : key::End;
    case 5:
      return c ? key::CtrlPgUp : key::PgUp;
    case 6:
      return c ? key::CtrlPgDn : key::PgDn;
    case 11: case 12: case 13: case 14: case 15:
      return key::F1 + (n - 11);
    case 17: case 18: case 19: case 20: case 21:
      // The codes skip 16, so F6 to F10 need a base of their own: 17 is F6, 21 is F10.
      return key::F6 + (n - 17);
    case 27:
      return by_code(third, modifier);
    default:
      return 0;
  }
}

int final_key(char f, int first, int modifier) {
  const bool c = ctrl(modifier);
  switch (f) {
    case 'A':
      return key::Up;
    case 'B':
      return key::Down;
    case 'C':
      return key::Right;
    case 'D':
      return key::Left;
    case 'H':
      return c ? key::CtrlPgUp : key::Home;
    case 'F':
      return c ? key::CtrlPgDn : key::End;
    case 'Z':
      return key::ShiftTab;
    case 'P': case 'Q': case 'R': case 'S':
      return key::F1 + (f - 'P');
    case 'u':
      return by_code(first, modifier);
    default:
      return 0;
  }
}

// ESC [ ...: parameters, then a final byte.
DecodedKey csi(std::string_view b, bool complete) {
  if (b.size() >= 3 && b[2] == '[') {  // Linux console F1 to F5: ESC [ [ A..E
    if (b.size() < 4) return complete ? DecodedKey{key::Esc, 1} : DecodedKey{};
    const char f = b[3];
    return {f >= 'A' && f <= 'E' ? key::F1 + (f - 'A') : 0, 4};
  }
  std::vector<int> params{0};
  bool given = false;
  for (std::size_t i = 2; i < b.size(); ++i) {
    const auto ch = static_cast<unsigned char>(b[i]);
    if (ch >= '0' && ch <= '9') {
      params.back() = params.back() * 10 + (ch - '0');
      // Capped just past the last Unicode character, so that a long run of digits cannot overflow
      // the int.
      if (params.back() > 0x10FFFF) params.back() = 0x10FFFF + 1;
      given = true;
    } else if (ch == ';' || ch == ':') {
      params.push_back(0);
    } else if (ch >= 0x20 && ch <= 0x3F) {
      // other parameter and intermediate bytes: the sequence is not one of ours
      params.assign(1, -1);
    } else if (ch >= 0x40 && ch <= 0x7E) {
      // With no digits at all, as in Esc [ A, the first parameter counts as 1. Esc [ 1;5H gives
      // modifier 5, which final_key() turns into CtrlPgUp.
      const int first = given ? params[0] : 1;
      const int modifier = params.size() > 1 ? params[1] : 1;
      const int third = params.size() > 2 ? params[2] : 0;
      // The -1 mark of a foreign sequence: it is used up to its final byte, so that its tail is
      // not read as typed characters.
      if (params[0] < 0) return {0, i + 1};
      if (ch == '~') return {tilde_key(first, modifier, third), i + 1};
      if (ch == '^') return {tilde_key(first, 5, third), i + 1};  // rxvt: Ctrl held
      return {final_key(static_cast<char>(ch), first, modifier), i + 1};
    } else {
      // The byte at i is not used up, so an Esc that cuts a sequence short starts the next key.
      return {0, i};  // a broken sequence: drop what came before this byte
    }
  }
  // When nothing more will come, only the Esc is used up, and the bytes after it are decoded as
  // keys of their own.
  return complete ? DecodedKey{key::Esc, 1} : DecodedKey{};
}

// ESC O x: the application-mode cursor and function keys.
DecodedKey ss3(std::string_view b, bool complete) {
  if (b.size() < 3) return complete ? DecodedKey{key::Esc, 1} : DecodedKey{};
  const char f = b[2];
  if (f == 'M') return {key::Enter, 3};
  return {final_key(f, 1, 1), 3};
}

}  // namespace

DecodedKey decode_key(std::string_view b, bool complete) {
  if (b.empty()) return {};
  const auto b0 = static_cast<unsigned char>(b[0]);
  if (b0 == kEsc) {
    if (b.size() == 1) return complete ? DecodedKey{key::Esc, 1} : DecodedKey{};
    if (b[1] == '[') return csi(b, complete);
    if (b[1] == 'O') return ss3(b, complete);
    // No sequence read here starts this way, so the Esc key is reported without waiting and the
    // next byte is left: Esc Esc [ B is Esc, then Down.
    return {key::Esc, 1};
  }
  switch (b0) {
    case 13:
      return {key::Enter, 1};
    case 10:
      return {key::CtrlEnter, 1};
    case 9:
      return {key::Tab, 1};
    case 8:
    case 127:
      return {key::Backspace, 1};
    case 0x18:
      return {key::CtrlEsc, 1};
    default:
      break;
  }
  if (b0 < 0x80) return {b0, 1};  // other control characters keep their codes
  // A character cut off in the middle waits for its remaining bytes, unless none will come.
  if (!complete && base::utf8::incomplete_tail(b) == b.size()) return {};
  std::size_t pos = 0;
  const char32_t c = base::utf8::next(b, pos);
  // Invalid bytes give key 0 but still advance pos, so the input moves on past them.
  return {c == base::utf8::kInvalid ? 0 : key::of(c), pos};
}

}  // namespace kv::ui
