// The utilities menu and the settings screens that edit record 1 of KVDEF.
#pragma once

namespace kv::reports {

void UTIL_MENU();    // the utilities menu: colours, printer codes, label spacing
void SELCOLOR();     // colour or monochrome screens; stores the choice and restarts MAIN
void SET_PRINT();    // the six printer control codes
void SET_SPACING();  // margins and heights of the small and large cassette labels

// The smallest height of a large label: its title block alone reaches the label-full
// mark below this.
constexpr int kLargeLabelMinLines = 9;

}  // namespace kv::reports
