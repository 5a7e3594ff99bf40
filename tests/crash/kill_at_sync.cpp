// Preloaded into a program by the backup crash trials: the n-th step that makes a change
// durable or moves a file into place, an fsync, fdatasync or rename
// (KORVEN_KILL_AT_SYNC=n), kills the program with SIGKILL instead, so that a trial can
// stop a run between any two of them. With KORVEN_SYNC_LOG set, each step appends a line
// to that file, so that a trial knows how many steps a run makes.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

namespace {

long sync_number = 0;

void before_a_sync() {
  static const long kill_at = [] {
    const char* v = std::getenv("KORVEN_KILL_AT_SYNC");
    return v && *v ? std::strtol(v, nullptr, 10) : 0L;
  }();
  ++sync_number;
  if (const char* log = std::getenv("KORVEN_SYNC_LOG"); log && *log) {
    const int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
      (void)!::write(fd, "s\n", 2);
      ::close(fd);
    }
  }
  if (kill_at > 0 && sync_number == kill_at) ::kill(::getpid(), SIGKILL);
}

template <class F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
  static const auto real = next<int (*)(int)>("fsync");
  before_a_sync();
  return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
  static const auto real = next<int (*)(const char*, const char*)>("rename");
  before_a_sync();
  return real(from, to);
}

extern "C" int fdatasync(int fd) {
  static const auto real = next<int (*)(int)>("fdatasync");
  before_a_sync();
  return real(fd);
}
