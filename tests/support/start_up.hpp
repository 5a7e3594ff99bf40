// Start-up under a test: a fresh virtual terminal as the screen, and the opening of the
// files with how it ended.
#pragma once

#include "data/catalogue.hpp"
#include "ui/virtual_terminal.hpp"

namespace kv::test {

// Installs a new virtual terminal as the screen, keys untranslated; returns it.
ui::VirtualTerminal* fresh_terminal();

// How opening the files ended: it returned, the program stopped (a refusal or a stop box),
// or the key script ran out while it waited for a key.
enum class StartEnd { Returned, Stopped, OutOfKeys };
StartEnd open_catalogue(data::Catalogue& cat);

}  // namespace kv::test
