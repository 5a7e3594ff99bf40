// Preloaded into a program by the tests that kill it inside a commit: the n-th fsync or
// fdatasync (KORVEN_KILL_AT_SYNC=n) sends the program SIGKILL instead of syncing, as a
// kill -9 or a crash at that instant would end it.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

namespace {

void maybe_die() {
  static const long at = [] {
    const char* v = std::getenv("KORVEN_KILL_AT_SYNC");
    return v && *v ? std::strtol(v, nullptr, 10) : 0L;
  }();
  static long syncs = 0;
  if (at > 0 && ++syncs == at) ::kill(::getpid(), SIGKILL);
}

template <class F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
  static const auto real = next<int (*)(int)>("fsync");
  maybe_die();
  return real(fd);
}

extern "C" int fdatasync(int fd) {
  static const auto real = next<int (*)(int)>("fdatasync");
  maybe_die();
  return real(fd);
}
