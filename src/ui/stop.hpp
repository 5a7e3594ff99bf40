// The stop box: a failure the program cannot go on from.
#pragma once

#include <string_view>

namespace kv::ui {

// Thrown when the user ends the program from the stop box; the entry point catches it
// and leaves the terminal as it was.
struct ProgramEnd {};

// Shows "Program Stop  ", the text and "Press Esc to quit program, Enter to continue".
// Enter closes the box and returns; Esc throws ProgramEnd. Other keys beep.
void stop(std::string_view text);

}  // namespace kv::ui
