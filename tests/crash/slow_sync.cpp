// Preloaded into the program by the crash trials: every fsync and fdatasync takes a while
// (KORVEN_SYNC_DELAY_US, 15 ms by default), as on a slow disk, so that a kill at a random
// instant of a write lands inside its commit as often as around it.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>

namespace {

void pause_for_the_disk() {
  static const long us = [] {
    const char* v = std::getenv("KORVEN_SYNC_DELAY_US");
    return v && *v ? std::strtol(v, nullptr, 10) : 15000L;
  }();
  if (us > 0) ::usleep(static_cast<useconds_t>(us));
}

template <class F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
  static const auto real = next<int (*)(int)>("fsync");
  pause_for_the_disk();
  return real(fd);
}

extern "C" int fdatasync(int fd) {
  static const auto real = next<int (*)(int)>("fdatasync");
  pause_for_the_disk();
  return real(fd);
}
