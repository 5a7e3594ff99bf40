// Runs a program in a detached tmux session of exactly 80x25, for end-to-end tests.
//
// Each session has a tmux server of its own (a private socket), so tests never meet.
// The pane stays after the program exits, so that its last screen can be read and its
// exit status known. Waits poll the screen until a condition holds or a bound passes.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kv::e2e {

// A screen for a failure message: each row after a bar, so that blank rows show, without
// the blanks that end it.
std::string framed(const std::string& screen);

class Tmux {
 public:
  using Duration = std::chrono::milliseconds;
  static constexpr Duration kTimeout{10000};

  // Starts argv (run directly, no shell) in workdir with the extra environment.
  Tmux(const std::vector<std::string>& argv, const std::string& workdir,
       const std::map<std::string, std::string>& env = {});
  ~Tmux();
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  void type(const std::string& text);                 // literal text
  void keys(const std::vector<std::string>& names);   // tmux key names: Enter, Down, C-j, ...
  void resize(int cols, int rows);
  // Appends every byte the program writes to its terminal to the file, from now on.
  void record_output(const std::string& path);

  std::string screen(bool colors = false) const;  // the pane, one line per row
  std::vector<std::string> lines() const;
  std::string query(const std::string& format) const;  // a tmux format of the pane

  // Waits until the screen shows text, or until pred holds for it (what names the
  // condition). A failure says what was waited for and how the screen looked at the end,
  // for the caller to ASSERT_TRUE.
  [[nodiscard]] ::testing::AssertionResult wait_for(const std::string& text,
                                                    Duration bound = kTimeout);
  [[nodiscard]] ::testing::AssertionResult wait_for(
      const std::string& what, const std::function<bool(const std::string&)>& pred,
      Duration bound = kTimeout);
  // Waits for the program to end; its exit status, or nullopt when it did not end in time.
  std::optional<int> wait_exit(Duration bound = kTimeout);

 private:
  std::string tmux(std::vector<std::string> args, int* status = nullptr) const;
  std::string socket_;
  std::string config_;
};

}  // namespace kv::e2e
