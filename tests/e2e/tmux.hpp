// Runs a program in a detached tmux session of exactly 80x25, for end-to-end tests.
//
// Each session has a tmux server of its own (a private socket), so tests never meet.
// The pane stays after the program exits, so that its last screen can be read and its
// exit status known. Waits poll the screen until a condition holds or a bound passes.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kv::e2e {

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

  bool wait_for(const std::function<bool(const std::string&)>& pred, Duration bound = kTimeout);
  bool wait_for(const std::string& text, Duration bound = kTimeout);
  // Waits for the program to end; its exit status, or nullopt when it did not end in time.
  std::optional<int> wait_exit(Duration bound = kTimeout);

 private:
  std::string tmux(std::vector<std::string> args, int* status = nullptr) const;
  std::string socket_;
  std::string config_;
};

}  // namespace kv::e2e
