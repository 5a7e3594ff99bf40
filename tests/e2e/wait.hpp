// Waiting, with a bound, until a condition holds: how every end-to-end test waits for a
// screen, an output or a program's end, instead of sleeping for a fixed time.
#pragma once

#include <chrono>
#include <thread>

namespace kv::e2e {

// Checks cond every poll until it holds (true) or bound has passed (false).
template <class Cond>
bool wait_until(Cond cond, std::chrono::milliseconds bound,
                std::chrono::milliseconds poll = std::chrono::milliseconds(10)) {
  const auto until = std::chrono::steady_clock::now() + bound;
  for (;;) {
    if (cond()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(poll);
  }
}

}  // namespace kv::e2e
