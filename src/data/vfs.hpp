// The store's VFS, private to the store: one for each connection, registered while the
// connection lives, over whatever VFS is SQLite's default when a file is opened (passed
// every call unchanged), keeping the system error (errno) of the last call of its files
// that failed. SQLite itself keeps none for several failures (a failed sync, the
// super-journal of a commit that cannot be made), and the user is to see the real cause;
// kept per connection, the errno of one catalogue's failure is never told for another's.
#pragma once

#include <sqlite3.h>

#include <string>

namespace kv::data::detail {

class StoreVfs {
 public:
  StoreVfs();   // registered, never as the default VFS
  ~StoreVfs();  // unregistered: no connection may use it any more
  StoreVfs(const StoreVfs&) = delete;
  StoreVfs& operator=(const StoreVfs&) = delete;

  // The name to open files with.
  const char* name() const { return name_.c_str(); }
  // The errno of the last failed call through this VFS, and 0 from then on.
  int take_system_error() {
    const int e = kept_;
    kept_ = 0;
    return e;
  }
  void keep(int sys_errno) { kept_ = sys_errno; }
  int kept() const { return kept_; }

 private:
  sqlite3_vfs vfs_{};
  std::string name_;
  int kept_ = 0;
};

}  // namespace kv::data::detail
