// One import at a time on a catalogue: an flock() on the store's anchor, which the store's
// own locks (fcntl locks, of korven too) never meet. Taken before the store opens; the
// descriptor is closed only after the store has closed, since closing a descriptor of the
// anchor while the store is open would drop the store's locks. Imports of files and scans of
// music folders take it alike.
#pragma once

#include <chrono>
#include <string>

namespace kv::exchange {

class ImportLock {
 public:
  ImportLock() = default;
  ImportLock(const ImportLock&) = delete;
  ImportLock& operator=(const ImportLock&) = delete;
  ~ImportLock();

  // "" once held (or when the anchor cannot be opened: the store then says why), or why
  // not after waiting up to wait.
  std::string take(const char* anchor, std::chrono::milliseconds wait);

 private:
  int fd_ = -1;
};

}  // namespace kv::exchange
