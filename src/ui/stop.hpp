// The stop box: a failure the program cannot go on from.
#pragma once

#include <string>
#include <string_view>

namespace kv::ui {

// Thrown when the program must end: the user ended it from the stop box, or the terminal
// is gone. It unwinds every open screen (nothing half-done is written: an unfinished
// change is rolled back as its scope closes); the entry point catches it, closes the
// files and gives the terminal back, then says why on standard error.
struct ProgramEnd {
  int status = 1;      // the program's exit status
  std::string reason;  // one line for standard error; "" for none
  int signal = 0;      // a signal to end by once cleaned up (a hang-up), 0 for none
};

// Shows "Program Stop  ", the text and "Press Esc to quit program, Enter to continue".
// Enter closes the box and returns; Esc throws ProgramEnd with status 1 and the reason
// (the text itself when no reason is given). Other keys beep.
void stop(std::string_view text, std::string_view reason = {});

// The same box for a failure met where the program may not unwind (inside a write, which
// goes on): Enter continues; Esc ends the program at the next key asked for (ask()),
// once the write is done.
void stop_later(std::string_view text, std::string_view reason = {});
// Throws the ProgramEnd a stop_later() box was left with by Esc, if any (once).
void end_if_asked();

}  // namespace kv::ui
