#include "session.hpp"

#include <malloc.h>

#include <memory>
#include <stdexcept>

#include "app/app.hpp"
#include "engine/session.hpp"
#include "data/records.hpp"
#include "ui/window.hpp"

namespace kvbench {

int ScriptBackend::read_key() {
  if (!waited_) {
    first_wait_ = Clock::now();
    waited_ = true;
    if (measure_) held_ = static_cast<long long>(mallinfo2().uordblks) - base_;
  }
  // The end of a session: the tests' terminal would keep a snapshot of the screen (and
  // keep them all, a copy of the grid for every session of the run).
  if (script_done()) throw kv::ui::InputExhausted{};
  return VirtualTerminal::read_key();
}

void ScriptBackend::script(const std::vector<int>& keys, bool measure) {
  waited_ = false;
  measure_ = measure;
  this->keys(keys);
  if (measure) base_ = static_cast<long long>(mallinfo2().uordblks);
}

ScriptBackend& backend() {
  static ScriptBackend* b = [] {
    auto owned = std::make_unique<ScriptBackend>();
    ScriptBackend* raw = owned.get();
    kv::ui::use_backend(std::move(owned));
    return raw;
  }();
  return *b;
}

double seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

Opened::Opened(const Catalogue& c) : in_(c.dir) {
  for (kv::data::Table* t : cat.tables()) {
    kv::data::Status s = t->open();
    // The generator makes the six files of the first catalogues; the collector's files
    // are added empty, as the program adds them at its first start.
    if (s.code() == kv::data::FILE_NOT_FOUND) s = t->create();
    if (!s.ok())
      throw std::runtime_error("cannot open " + t->layout().path() + ": " + s.text());
  }
  (void)cat.read_settings();
}

Opened::~Opened() { (void)cat.close(); }  // the sessions' writes are committed as they go

double session(const std::function<void()>& procedure, const std::vector<int>& keys, Measure m) {
  backend().script(keys, m == Measure::Held);
  const auto t = Clock::now();
  try {
    procedure();
  } catch (const kv::ui::InputExhausted&) {
    // the script is used up: the session ends here, its windows closed
  }
  return seconds(t);
}

}  // namespace kvbench
