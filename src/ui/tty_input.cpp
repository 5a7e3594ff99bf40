#include "ui/tty_input.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace kv::ui {

namespace {

// The wake-up pipe, made once for the process; both ends non-blocking.
int g_wake[2] = {-1, -1};

bool wake_pipe() {
  static const bool made = [] {
    if (::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) == 0) return true;
    // Without it a wait still ends on a signal (EINTR), only not on one that comes just
    // before the wait begins.
    g_wake[0] = g_wake[1] = -1;
    return false;
  }();
  return made;
}

void drain_wake_pipe() {
  if (g_wake[0] < 0) return;
  char buf[64];
  while (::read(g_wake[0], buf, sizeof buf) > 0) {
  }
}

}  // namespace

TtyInput::TtyInput(int fd) : fd_(fd) { wake_pipe(); }

void TtyInput::wake() {
  if (g_wake[1] < 0) return;
  const int saved = errno;  // a handler must leave errno as it found it
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_wake[1], &byte, 1);
  errno = saved;
}

TtyInput::Result TtyInput::read(int timeout_ms) {
  Result r;
  pollfd fds[2] = {{fd_, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
  const int n = ::poll(fds, 2, timeout_ms);
  if (n < 0) {
    if (errno == EINTR) {
      r.status = Status::Woken;
    } else {
      r.status = Status::Error;
      r.error = errno;
    }
    return r;
  }
  if (n == 0) return r;  // Timeout
  if (fds[1].revents & POLLIN) {
    drain_wake_pipe();
    r.status = Status::Woken;
    return r;
  }
  if (fds[0].revents & POLLNVAL) {
    r.status = Status::Error;
    r.error = EBADF;
    return r;
  }
  // Readable, hung up or failed: the read tells which.
  char buf[256];
  const ssize_t got = ::read(fd_, buf, sizeof buf);
  if (got > 0) {
    r.status = Status::Bytes;
    r.bytes.assign(buf, static_cast<std::size_t>(got));
  } else if (got == 0) {
    r.status = Status::End;
  } else if (errno == EINTR || errno == EAGAIN) {
    r.status = Status::Woken;
  } else {
    r.status = Status::Error;
    r.error = errno;
  }
  return r;
}

}  // namespace kv::ui
