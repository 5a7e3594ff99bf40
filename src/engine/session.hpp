// The state of a session that the procedures share: the globals, SETMEMMSG, and the
// restart of the main menu.
#pragma once

#include <cstdint>
#include <string>

#include "base/options.hpp"
#include "data/text.hpp"

namespace kv {

struct Globals {
  int16_t ACTION = 0;           // requested record action: 1 add, 2 change, 3 delete, 4 pick
  data::Str<30> MESSAGE;        // the form's action message
  data::Str<30> DEVICE;         // report output device or file
  int16_t PAGE = 0;             // report page number
  int16_t LINE = 0;             // next line of the report page
  data::Str<20> ONE_CATEGORY;   // entry of the category prompt
  data::Str<10> ONE_MEDIA;      // entry of the medium prompt
  base::Options options;        // the installation's settings (KORVEN.INI), read at start-up
};
extern Globals GLO;

namespace action {
constexpr int16_t Done = 0;
constexpr int16_t Add = 1;
constexpr int16_t Change = 2;
constexpr int16_t Delete = 3;
constexpr int16_t Pick = 4;
}  // namespace action

// Sets GLO.MESSAGE from GLO.ACTION: 1 "Record will be Added", 2 "Record will be Changed",
// 3 "Press Enter to Delete"; any other action leaves it unchanged.
void SETMEMMSG();

// GLO.MESSAGE centred in its 30 characters, as the forms show it.
std::string centred_message();

namespace engine {

// Leaves every open procedure (their windows close as it unwinds) and starts the main
// menu afresh, which applies the stored colour mode (the colour setting does this).
struct RestartMain {};
[[noreturn]] void restart_main();

// Runs main, and runs it again on a blank screen, in the default colours, each time
// restart_main() is called inside it, and after a failure nobody foresaw (a
// standard-library exception) that the user has seen in the stop box.
void run_restartable(void (*main)());

}  // namespace engine

}  // namespace kv
