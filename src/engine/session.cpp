#include "engine/session.hpp"

#include <exception>

#include "ui/screen.hpp"
#include "ui/stop.hpp"

namespace kv::engine {

void restart_main() { throw RestartMain{}; }

void run_restartable(const std::function<void()>& main) {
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

}  // namespace kv::engine
