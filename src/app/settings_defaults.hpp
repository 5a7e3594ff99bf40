// The settings record that a new catalogue starts with.
#pragma once

#include <string>

#include "data/records.hpp"

namespace kv::app {

// Prepares a catalogue directory: writes KVDEF.DAT with its settings record 1.
// Returns "" on success, or a message for the user (nothing is overwritten).
std::string prepare_catalogue(const std::string& dir);

// The settings of a new installation.
data::SettingsRecord default_settings();

}  // namespace kv::app
