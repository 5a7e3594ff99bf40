// How long the terminal waits after an Esc byte for the rest of a key's sequence (an arrow
// key is Esc [ B): a lone Esc is the Esc key only once this wait has run out.
//
// 100 ms by default: over a slow or busy link the bytes of one key arrive tens of
// milliseconds apart, and 100 ms is still below what a person notices between two key
// presses. KORVEN.INI's "escdelay = <ms>" sets it (base/options.hpp), and the ESCDELAY
// environment variable (as ncurses programs read it) overrides the setting.
#pragma once

namespace kv::ui {

// The wait in milliseconds from ESCDELAY's value (nullptr or "" when unset) over the
// setting's. A value that is not a whole number from 0 to 10000 throws std::runtime_error
// with a message that names where it stands.
int esc_delay_ms(const char* environment, int setting);

// The same with ESCDELAY from the process's environment.
int esc_delay_ms(int setting);

}  // namespace kv::ui
