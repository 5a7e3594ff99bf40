// The store of one catalogue directory: its record files and the one SQLite connection
// they share.
//
// The connection opens when the first file of the store opens and closes after the last
// one closes. Its anchor is <directory>/KORVEN.LCK, a record file <directory>/<file>.DAT.
// While it is open the store holds the catalogue: another copy of the program is refused
// it (5), and so is another Store of this process on the same directory, however its path
// names it. Transactions are the store's own: an AtomicUnit of one store neither takes
// back nor holds up the writes of another, and two stores on two directories are as
// independent as two copies of the program.
//
// A Store outlives the Tables and AtomicUnits made on it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "data/status.hpp"

namespace kv::data {

namespace detail {
class Connection;
}

class Store {
 public:
  // The catalogue in `directory`; "" is the current directory, whose files are then named
  // by their bare names ("KVTITLE.DAT"). A relative directory is taken from the current
  // directory when a file opens. Nothing is opened here.
  explicit Store(std::string directory);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  const std::string& directory() const { return directory_; }
  // The path of a file of the catalogue: "<directory>/<name>", or name for "".
  std::string path(std::string_view name) const;
  // Whether a file of the store is open (and so its connection).
  bool is_open() const { return connection_ != nullptr; }

  // The store of the current directory, for the record files made without a store:
  // kept until every caller passes its own store. Never destroyed.
  static Store& current_directory();

  // Backups (backup.hpp): from now on, before the store's first write (a write, or a unit
  // of writes beginning), once, a backup of every record file open then, the last `keep`
  // kept; 0 keeps none. A backup that cannot be made is left out (nothing of it counts)
  // and told to failed; the write goes on.
  void keep_backups(int keep, std::function<void(const Status&)> failed = {}) {
    backups_ = keep;
    backup_due_ = keep > 0;
    backup_failed_ = std::move(failed);
  }

 private:
  friend class detail::Connection;  // opens and closes connection_
  std::string directory_;
  detail::Connection* connection_ = nullptr;
  int backups_ = 0;
  bool backup_due_ = false;
  std::function<void(const Status&)> backup_failed_;
};

}  // namespace kv::data
