// Key codes as the procedures test them.
//
// On a real terminal, keys most terminals cannot send have alternates (key_decoder.hpp):
// Ctrl-J for Ctrl-Enter, Ctrl-X for Ctrl-Esc, Ctrl-Home and Ctrl-End for Ctrl-PgUp and
// Ctrl-PgDn. Backspace is ^? or ^H.
#pragma once

namespace kv::ui::key {

// 1 to 255: the character itself (its Latin-1 code point). A character beyond Latin-1 has
// the code CharBase + its code point. Other keys have the codes below.
constexpr int None = 0;  // a field completed without a key of its own
constexpr int Esc = 256;
constexpr int Enter = 257;
constexpr int Backspace = 258;
constexpr int Tab = 259;
constexpr int Left = 260;
constexpr int Right = 261;
constexpr int Up = 262;
constexpr int PgUp = 263;
constexpr int Home = 264;
constexpr int End = 265;
constexpr int ShiftTab = 266;
constexpr int Down = 269;
constexpr int PgDn = 270;
constexpr int Ins = 271;
constexpr int Del = 272;
constexpr int CtrlEsc = 279;
constexpr int CtrlEnter = 280;
constexpr int CtrlPgUp = 284;
constexpr int CtrlPgDn = 288;
constexpr int F1 = 2049;
constexpr int F2 = 2050;
constexpr int F3 = 2051;
constexpr int F4 = 2052;
constexpr int F5 = 2053;
constexpr int F6 = 2054;
constexpr int F7 = 2055;
constexpr int F8 = 2056;
constexpr int F9 = 2057;
constexpr int F10 = 2058;

constexpr int CharBase = 0x10000;

// The code of character cp, and the character of a code (0 when it is not a character).
constexpr int of(char32_t cp) { return cp < 256 ? static_cast<int>(cp) : CharBase + static_cast<int>(cp); }
constexpr char32_t character(int k) {
  if (k >= 32 && k <= 255 && k != 127) return static_cast<char32_t>(k);
  if (k >= CharBase + 256) return static_cast<char32_t>(k - CharBase);
  return 0;
}
// A key that types a digit.
constexpr bool digit(int k) { return k >= '0' && k <= '9'; }
// A key that types a character: 32 to 254 (but 127) or a character beyond Latin-1.
constexpr bool printable(int k) { return (k >= 32 && k <= 254 && k != 127) || k >= CharBase + 256; }

}  // namespace kv::ui::key
