/*
 * Lets one import at a time work on a catalogue: take() opens the anchor and polls for an
 * exclusive flock(), and the destructor closes the descriptor, which releases it.
 */
#include "exchange/import_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <thread>

namespace kv::exchange {

ImportLock::~ImportLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::string ImportLock::take(const char* anchor, std::chrono::milliseconds wait) {
  fd_ = ::open(anchor, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd_ < 0) fd_ = ::open(anchor, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ < 0) return "";
  using Clock = std::chrono::steady_clock;
  const Clock::time_point give_up = Clock::now() + wait;
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return "";
    if (errno != EWOULDBLOCK && errno != EINTR) return "";
    const auto pause = std::chrono::milliseconds(20);
    // Gives up rather than sleep past the deadline: a wait of 0 tries once, 50 ms tries at about
    // 0, 20 and 40 ms.
    if (Clock::now() + pause > give_up) break;
    std::this_thread::sleep_for(pause);
  }
  const auto seconds = std::chrono::duration<double>(wait).count();
  char waited[64];
  std::snprintf(waited, sizeof waited, "%g", seconds);
  return std::string("another import holds the catalogue (waited ") + waited +
         " seconds; --wait gives it longer)";
}

}  // namespace kv::exchange
