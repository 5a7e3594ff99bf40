// Reading the bytes a terminal sends, as the real terminal backend does.
//
// A read waits on the terminal and on a wake-up pipe that signal handlers write to (a
// hang-up, a resized terminal), so that a wait never has to poll a clock to notice them.
// The end of input and a read error are outcomes of their own: a terminal that went away
// must end the program, never be read again and again.
#pragma once

#include <string>

namespace kv::ui {

class TtyInput {
 public:
  enum class Status {
    Bytes,    // bytes arrived
    Timeout,  // none within the time
    Woken,    // a signal handler called wake(), or a signal broke the wait
    End,      // end of input: nothing more will come
    Error,    // the terminal cannot be read (error holds errno)
  };
  struct Result {
    Status status = Status::Timeout;
    std::string bytes;
    int error = 0;
  };

  // Also makes the wake-up pipe, once for the process, if it is not there yet.
  explicit TtyInput(int fd);

  // Waits up to timeout_ms for bytes (-1: without end; 0: only looks).
  Result read(int timeout_ms);

  // Wakes a waiting read (or the next one). Safe in a signal handler.
  static void wake();

 private:
  int fd_;
};

}  // namespace kv::ui
