// The utilities menu and the settings screens that edit record 1 of KVDEF.
#pragma once

#include "data/catalogue.hpp"

namespace kv::reports {

void utilities_menu(data::Catalogue& cat);  // colours, printer codes, label spacing
// Colour or monochrome screens; stores the choice and restarts the main menu.
void colour_setting(data::Catalogue& cat);
void printer_codes(data::Catalogue& cat);  // the six printer control codes
void label_spacing(data::Catalogue& cat);  // margins and heights of the cassette labels

// The smallest height of a large label: its title block alone reaches the label-full
// mark below this.
constexpr int kLargeLabelMinLines = 9;

}  // namespace kv::reports
