// A gate for work that a person only needs to see now and then, such as the counters of
// a running report: due() is true at its first call and after that at most once per
// interval of the screen's clock. Asking costs a clock reading, nothing more.
#pragma once

#include <chrono>

#include "ui/screen.hpp"

namespace kv::ui {

class Pace {
 public:
  // Ten times a second: as often as a changing figure can be read.
  static constexpr std::chrono::milliseconds kReadable{100};

  explicit Pace(std::chrono::steady_clock::duration every = kReadable) : every_(every) {}

  // The next due() is true again (after a wait for the user, say).
  void restart() { started_ = false; }

  bool due() {
    const auto t = now();
    if (started_ && t - last_ < every_) return false;
    started_ = true;
    last_ = t;
    return true;
  }

 private:
  std::chrono::steady_clock::duration every_;
  std::chrono::steady_clock::time_point last_{};
  bool started_ = false;
};

}  // namespace kv::ui
