// Whole programs on a pseudo-terminal of their own (80x25), for the whole-process
// benchmarks: a program is timed from just before its fork and exec to the last byte of
// the screen it draws, read as it arrives (the reading loop polls the terminal, never
// sleeps). Nothing here is a test: no time is judged.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace kvbench {

class Process {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts argv (no shell) in dir, TERM=xterm-256color, LANG=C.UTF-8.
  Process(const std::vector<std::string>& argv, const std::string& dir);
  ~Process();  // kills the program if it still runs
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  Clock::time_point started() const { return started_; }
  // Reads until the output holds text (as written, escape sequences and all) after byte
  // `from`; false when the program ended or `bound` passed first.
  bool wait_for(const std::string& text, std::size_t from = 0,
                std::chrono::milliseconds bound = std::chrono::milliseconds(60000));
  // The same for text the program shows: the output after `from` read without escape
  // sequences, control characters and blanks (the terminal skips a blank by moving the
  // cursor), searched for the text without its blanks.
  bool wait_for_shown(const std::string& text, std::size_t from = 0,
                      std::chrono::milliseconds bound = std::chrono::milliseconds(60000));
  // Then reads on until the program has been quiet for `quiet`: when its last byte came.
  Clock::time_point settle(std::chrono::milliseconds quiet = std::chrono::milliseconds(30));
  void send(const std::string& bytes);
  // Waits for the program to end: its exit status, or -1 when it was killed or ran past
  // the bound (and was killed then, unless kill is false: -2, still running).
  int wait_exit(std::chrono::milliseconds bound = std::chrono::milliseconds(60000),
                bool kill = true);
  // When the last byte read so far came.
  Clock::time_point last_byte() const { return last_byte_; }

  const std::string& output() const { return out_; }

 private:
  bool read_some(int timeout_ms);  // false when the terminal closed
  pid_t pid_ = -1;
  int master_ = -1;
  Clock::time_point started_{};
  Clock::time_point last_byte_{};
  std::string out_;
};

double seconds_between(Process::Clock::time_point a, Process::Clock::time_point b);

}  // namespace kvbench
