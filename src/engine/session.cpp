#include "engine/session.hpp"

#include <exception>

#include "base/centre.hpp"
#include "ui/screen.hpp"
#include "ui/stop.hpp"

namespace kv {

Globals GLO;

void SETMEMMSG() {
  switch (GLO.ACTION) {
    case action::Add:
      GLO.MESSAGE = "Record will be Added";
      break;
    case action::Change:
      GLO.MESSAGE = "Record will be Changed";
      break;
    case action::Delete:
      GLO.MESSAGE = "Press Enter to Delete";
      break;
    default:
      break;
  }
}

std::string centred_message() { return base::centre(GLO.MESSAGE.str(), 30); }

namespace engine {

void restart_main() { throw RestartMain{}; }

void run_restartable(void (*main)()) {
  for (;;) {
    try {
      main();
      return;
    } catch (const RestartMain&) {
      ui::default_colors();
      ui::blank();
    } catch (const std::exception& e) {
      // Outside the editing of a field: the windows it passed through are closed; the user
      // ends the program or goes on from the main menu.
      ui::stop(std::string("Unexpected Error: ") + e.what());
      ui::default_colors();
      ui::blank();
    }
  }
}

}  // namespace engine

}  // namespace kv
