// The SQLite connection of one Store (one catalogue directory), private to the store.
//
// Opened when the first record file of its store opens and closed when the last one
// closes. Its main database is the anchor file KORVEN.LCK in the store's directory (a
// real file, so that a commit spanning several attached files is atomic through SQLite's
// super-journal); each record file is ATTACHed as its own schema. Rollback journal
// (DELETE), exclusive locking, synchronous FULL; a lock held by another copy of the
// program fails at once, unless that copy is ending (killed a moment ago), whose locks
// are waited for.
//
// One process, one connection per directory. The locks that keep another copy out are
// fcntl locks, which belong to the process: a second connection of this process on the
// same directory would not be refused by them, and closing any descriptor this process
// has on a locked file drops the lock on it for every connection. So a directory held by
// a connection of this process is refused to every other store before any file in it is
// looked at (held_elsewhere()), as another copy's would be.
//
// Memory. Each file has a page cache of kCacheKiB and no memory map. Measured over
// 1,000,000 titles (bench/store_map.cpp): a page of 13 titles at a random title takes
// about 21 us through a 1 GiB map and 32 us without it, whatever the cache (256 KiB to
// 2 MiB alike; 4 MiB and 16 MiB are slower, 37 and 42 us). But every page a map touches
// stays resident: 600 MB after one report over a million titles, where the whole program
// stays near 8 MB without it (bench/memory_bench.cpp). The reads keep their ratios to raw
// SQLite either way.
//
// Transactions nest through a depth counter: stream() and the outermost AtomicUnit
// BEGIN at depth 0, an inner AtomicUnit takes a SAVEPOINT; whoever brings the depth
// back to 0 commits.
#pragma once

#include <sqlite3.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "data/clean_close.hpp"
#include "data/store.hpp"
#include "data/table.hpp"
#include "data/vfs.hpp"

namespace kv::data::detail {

class Connection {
 public:
  static constexpr const char* kAnchor = "KORVEN.LCK";
  static constexpr int kCacheKiB = 1024;  // page cache of each file

  // The open connection of a store, or nullptr.
  static Connection* of(const Store& store) { return store.connection_; }
  // The store's connection, opened if needed, with one more user; nullptr and code on
  // failure, which is then a failure of the anchor file (or of the folder it is in), or
  // with held set when another copy of the program, or another store of this process,
  // holds the catalogue.
  static Connection* acquire(Store& store, int& code, bool* held = nullptr);
  // Whether the store's directory is held by the connection of another store of this
  // process: the store is then refused the catalogue (5), and no file in the directory is
  // to be opened (see above).
  static bool held_elsewhere(const Store& store);
  // One user fewer; closes the connection after the last.
  void release();

  sqlite3* db() const { return db_; }
  const std::string& anchor() const { return anchor_; }  // "<directory>/KORVEN.LCK"
  const std::string& folder() const { return folder_; }  // the store's directory, "." for ""

  // The store's error code for an SQLite result code of this connection, with the system
  // error of the failure: the one its VFS kept, else SQLite's.
  int error_of(int rc);
  int system_error();
  std::string new_schema();  // an unused schema name of ours: "kv1", "kv2", ...
  int attached() const;      // record files attached now

  // The record files attached now.
  const std::vector<Table::Impl*>& tables() const { return tables_; }
  void enlist(Table::Impl* t);
  void delist(Table::Impl* t);
  // Resets every live cursor of every file: before any write or transaction boundary, so
  // that no cursor walks a b-tree changed under it (SQLite leaves undefined which rows
  // such a statement then sees) and no rollback aborts a pending read.
  void quiesce();
  // After a rollback: record counts kept in memory may be wrong, deferred keys are back.
  void forget_counts();
  void settle();  // plays back what a failed transaction left in its journals

  int depth() const { return depth_; }
  // Transaction levels; each returns an SQLite result code.
  int begin();           // BEGIN at depth 0, else SAVEPOINT; depth + 1
  int end(bool commit);  // depth - 1; at depth 0 COMMIT (or ROLLBACK), else RELEASE (or undo)
  bool in_savepoint_level() const { return depth_ > 0; }

  // The first failure of a record operation inside the open transaction (a store code):
  // what a commit reports when SQLite has already rolled the transaction back for it.
  void note_fault(int code) {
    if (depth_ > 0 && fault_ == 0) fault_ = code;
  }
  int fault() const { return fault_; }

  // Removes the super-journals of crashed commits once every file they name is attached
  // (rolled back as it was attached); the folder is looked at once, when the connection
  // opens and holds the anchor, so that no other copy can be adding to them.
  void remove_stale_super_journals();

  // The writer of the search index (search_index.cpp): owned by the connection's handle.
  struct SearchWriter* search_writer = nullptr;
  // The record of clean closes (clean_close.hpp), read from the folder when the connection
  // opens and written back, durably, when it closes, if it changed.
  CleanClose& clean_closes() { return clean_; }

  // A schema that could not be detached inside a transaction; detached later.
  void detach_later(const std::string& schema);

  ~Connection();

 private:
  // Before the store's first write, when its owner asked for backups (backup.cpp).
  void take_due_backup();

  explicit Connection(Store& store);
  void detach_pending();

  Store& store_;
  std::string anchor_, folder_;
  dev_t dev_ = 0;  // the directory's identity, while the connection holds it
  ino_t ino_ = 0;
  std::unique_ptr<StoreVfs> vfs_;
  sqlite3* db_ = nullptr;
  int users_ = 0;
  int depth_ = 0;
  int next_schema_ = 1;
  int fault_ = 0;
  std::vector<bool> savepoint_;  // per level: true when that level is a savepoint
  std::vector<Table::Impl*> tables_;
  std::vector<std::string> pending_detach_;
  std::vector<std::string> super_journals_;  // left by crashed commits, not yet removed
  CleanClose clean_, clean_as_read_;
};

}  // namespace kv::data::detail
