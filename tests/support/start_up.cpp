/*
 * Turns the ways opening the files can end into a value a test can compare; exceptions other than
 * the two caught here pass through.
 */
#include "support/start_up.hpp"

#include <memory>

#include "app/app.hpp"
#include "ui/stop.hpp"
#include "ui/screen.hpp"
#include "ui/window.hpp"

namespace kv::test {

ui::VirtualTerminal* fresh_terminal() {
  auto t = std::make_unique<ui::VirtualTerminal>();
  // Taken before the move, which leaves t empty.
  ui::VirtualTerminal* vt = t.get();
  ui::use_backend(std::move(t));
  ui::translate_off();
  return vt;
}

StartEnd open_catalogue(data::Catalogue& cat) {
  try {
    app::open_files(cat);
    return StartEnd::Returned;
  } catch (const ui::ProgramEnd&) {
    return StartEnd::Stopped;
  } catch (const ui::InputExhausted&) {
    return StartEnd::OutOfKeys;
  }
}

}  // namespace kv::test
