// Turning the bytes a terminal sends into key codes (keys.hpp).
//
// Besides the usual xterm, tmux, rxvt and Linux console sequences, these alternates are
// decoded, for keys most terminals cannot send:
//   Ctrl-Enter : Ctrl-J (LF), CSI 27;5;13~ and CSI 13;5u where the terminal sends them
//   Ctrl-Esc   : Ctrl-X, CSI 27;5;27~ and CSI 27;5u
//   Ctrl-PgUp  : CSI 5;5~ (xterm, tmux), CSI 5^ (rxvt), and Ctrl-Home
//   Ctrl-PgDn  : CSI 6;5~, CSI 6^, and Ctrl-End
// Backspace is both ^? and ^H; Enter is CR. Other modifiers on arrows, Home, End and the
// function keys are ignored. A lone Esc is Esc once no more bytes follow it.
#pragma once

#include <cstddef>
#include <string_view>

namespace kv::ui {

struct DecodedKey {
  int key = 0;              // the key code; 0 for bytes that make no key (dropped)
  std::size_t length = 0;   // bytes used; 0 when the bytes begin a longer sequence
};

// Decodes the first key in bytes. complete says no more bytes are coming for now (the
// terminal paused): a lone Esc, or a sequence cut short, is then decoded as Esc.
DecodedKey decode_key(std::string_view bytes, bool complete);

}  // namespace kv::ui
