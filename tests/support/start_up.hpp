// Start-up under a test: a fresh virtual terminal as the screen, and G_OPENFILES with
// how it ended.
#pragma once

#include "ui/virtual_terminal.hpp"

namespace kv::test {

// Installs a new virtual terminal as the screen, keys untranslated; returns it.
ui::VirtualTerminal* fresh_terminal();

// How G_OPENFILES ended: it returned, the program stopped (a refusal or a stop box), or
// the key script ran out while it waited for a key.
enum class StartEnd { Returned, Stopped, OutOfKeys };
StartEnd open_catalogue();

}  // namespace kv::test
