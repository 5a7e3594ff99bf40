// Sessions of the program's own procedures for the screen-level benchmarks: the virtual
// terminal of the tests with a script of keys, and the catalogue's files opened as the
// program opens them.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "data/catalogue.hpp"

#include "store_data.hpp"
#include "ui/virtual_terminal.hpp"

namespace kvbench {

using Clock = std::chrono::steady_clock;

// The virtual terminal, with a script per session; it notes when the session first waits
// and, when asked, the heap in use then. A session ends when its script is used up (no
// snapshot kept).
class ScriptBackend : public kv::ui::VirtualTerminal {
 public:
  int read_key() override;
  // The heap in use as the session starts is the base of what it holds at its first wait
  // (measured only when asked: reading the heap's figures takes time of its own).
  void script(const std::vector<int>& keys, bool measure);
  long long held() const { return held_; }
  // When the session first waited for a key: its screen was drawn then.
  Clock::time_point first_wait() const { return first_wait_; }

 private:
  bool waited_ = false;   // the session has waited for a key
  bool measure_ = false;  // the heap is read at its first wait
  long long base_ = 0;
  long long held_ = 0;
  Clock::time_point first_wait_{};
};

// The backend of the screen, installed on first use.
ScriptBackend& backend();

double seconds(Clock::time_point since);

// Opens the six files of a catalogue (its directory current while it lives).
class Opened {
 public:
  explicit Opened(const Catalogue& c);
  ~Opened();

  kv::data::Catalogue cat;

 private:
  InDir in_;
};

// Runs the procedure with keys until it returns or they are used up; returns the seconds
// it took. Measure::Held notes what it holds at its first wait (backend().held()); its
// time then includes reading the heap's figures.
enum class Measure { Time, Held };
double session(const std::function<void()>& procedure, const std::vector<int>& keys,
               Measure m = Measure::Time);

}  // namespace kvbench
