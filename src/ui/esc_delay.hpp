// How long the terminal waits after an Esc byte for the rest of a key's sequence (an arrow
// key is Esc [ B): a lone Esc is the Esc key only once this wait has run out.
//
// 100 ms by default: over a slow or busy link the bytes of one key arrive tens of
// milliseconds apart, and 100 ms is still below what a person notices between two key
// presses. KORVEN.INI's "escdelay = <ms>" sets it, and the ESCDELAY environment variable
// (as ncurses programs read it) overrides both.
#pragma once

#include <optional>
#include <string>

namespace kv::ui {

constexpr int kDefaultEscDelayMs = 100;
constexpr int kMaxEscDelayMs = 10000;

// The wait in milliseconds from ESCDELAY's value (nullptr or "" when unset) and the
// settings file's (nullopt when it has none). A value that is not a whole number from 0 to
// kMaxEscDelayMs throws std::runtime_error with a message that names where it stands.
int esc_delay_ms(const char* environment, const std::optional<std::string>& settings_file);

// The same from the process's environment and the KORVEN.INI of the current directory
// (an empty escdelay line counts as none, as an empty ESCDELAY does).
int esc_delay_ms();

}  // namespace kv::ui
