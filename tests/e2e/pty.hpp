// Runs a program on a pseudo-terminal of its own (80x25 by default), for tests where the
// terminal itself is what matters: the terminal going away under the program, its modes
// after the program ended, the bytes of one key arriving apart. A thread reads everything
// the program writes, so the program never waits on its output.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testing {
class AssertionResult;
}

namespace kv::e2e {

class Pty {
 public:
  using Duration = std::chrono::milliseconds;
  static constexpr Duration kTimeout{10000};

  struct Options {
    std::string workdir = ".";
    std::map<std::string, std::string> env{};  // set in the program's environment
    std::vector<std::string> unset{};        // removed from it
    bool ignore_hangup = false;              // started with SIGHUP ignored, as by nohup
    std::string stdout_file{};               // standard output to this file, not the terminal
    int cols = 80, rows = 25;
  };

  // Starts argv (no shell). TERM is xterm-256color unless the options set or unset it.
  Pty(const std::vector<std::string>& argv, const Options& options);
  ~Pty();  // kills the program if it still runs
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  void send(std::string_view bytes);
  std::string output() const;  // everything the program wrote so far
  std::size_t output_size() const;
  bool wait_for_output(const std::string& text, Duration bound = kTimeout) const;
  // The same for text the program shows: its output read without escape sequences,
  // control characters and blanks (the terminal may skip a blank by moving the cursor),
  // searched for the text without its blanks.
  bool wait_for_text(const std::string& text, Duration bound = kTimeout) const;
  // The two waits for a test to ASSERT_TRUE (pty_waits.cpp, in the tests only): a failure
  // says what was waited for and ends with what the program had written, or shown, by then.
  [[nodiscard]] ::testing::AssertionResult wait_until_written(const std::string& text,
                                                              Duration bound = kTimeout) const;
  [[nodiscard]] ::testing::AssertionResult wait_until_shown(const std::string& text,
                                                            Duration bound = kTimeout) const;
  // What the program has shown so far: its output without escape sequences, control
  // characters and blanks.
  std::string shown() const;

  // Closes this side of the terminal, as a closed terminal window does: the program's
  // terminal is gone.
  void hang_up();
  // Waits for the program to end; its wait status (waitpid), or nullopt when it still
  // runs after the bound.
  std::optional<int> wait_exit(Duration bound = kTimeout);
  // The terminal's modes as they are now (while this side is open).
  termios modes() const;
  pid_t pid() const { return pid_; }

 private:
  void read_output();
  int master_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::string output_;
  std::thread reader_;
};

}  // namespace kv::e2e
