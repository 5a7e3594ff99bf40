// Counts what SQLite does to disk: a VFS over the default one that forwards every call
// and counts the writes, syncs and deletions of every file it opens (databases, journals,
// super-journals). While an IoCounter lives it is the default VFS, so a connection
// opened then uses it.
#pragma once

#include <sqlite3.h>

#include <cstring>

namespace kv::test {

class IoCounter {
 public:
  struct Counts {
    int writes = 0, syncs = 0, deletes = 0;
  };

  IoCounter() {
    base_ = sqlite3_vfs_find(nullptr);
    vfs_ = *base_;
    vfs_.zName = "kv-io-counter";
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + base_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = &IoCounter::open;
    vfs_.xDelete = &IoCounter::remove;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~IoCounter() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(base_, 1);
  }
  IoCounter(const IoCounter&) = delete;
  IoCounter& operator=(const IoCounter&) = delete;

  const Counts& counts() const { return counts_; }
  void reset() { counts_ = {}; }

 private:
  // Our file, with the real one right behind it.
  struct File {
    sqlite3_file base;  // our methods
    IoCounter* owner;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };

  static IoCounter& of(sqlite3_vfs* v) { return *static_cast<IoCounter*>(v->pAppData); }
  static File& of(sqlite3_file* f) { return *reinterpret_cast<File*>(f); }

  static int open(sqlite3_vfs* v, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
    IoCounter& c = of(v);
    File& file = of(f);
    std::memset(&file, 0, sizeof file);
    const int rc = c.base_->xOpen(c.base_, name, file.real(), flags, out);
    if (file.real()->pMethods == nullptr) return rc;
    file.owner = &c;
    c.methods_ = *file.real()->pMethods;
    c.methods_.xClose = [](sqlite3_file* p) { return of(p).real()->pMethods->xClose(of(p).real()); };
    c.methods_.xRead = [](sqlite3_file* p, void* b, int n, sqlite3_int64 o) {
      return of(p).real()->pMethods->xRead(of(p).real(), b, n, o);
    };
    c.methods_.xWrite = [](sqlite3_file* p, const void* b, int n, sqlite3_int64 o) {
      ++of(p).owner->counts_.writes;
      return of(p).real()->pMethods->xWrite(of(p).real(), b, n, o);
    };
    c.methods_.xTruncate = [](sqlite3_file* p, sqlite3_int64 n) {
      ++of(p).owner->counts_.writes;
      return of(p).real()->pMethods->xTruncate(of(p).real(), n);
    };
    c.methods_.xSync = [](sqlite3_file* p, int flags) {
      ++of(p).owner->counts_.syncs;
      return of(p).real()->pMethods->xSync(of(p).real(), flags);
    };
    c.methods_.xFileSize = [](sqlite3_file* p, sqlite3_int64* n) {
      return of(p).real()->pMethods->xFileSize(of(p).real(), n);
    };
    c.methods_.xLock = [](sqlite3_file* p, int l) { return of(p).real()->pMethods->xLock(of(p).real(), l); };
    c.methods_.xUnlock = [](sqlite3_file* p, int l) {
      return of(p).real()->pMethods->xUnlock(of(p).real(), l);
    };
    c.methods_.xCheckReservedLock = [](sqlite3_file* p, int* r) {
      return of(p).real()->pMethods->xCheckReservedLock(of(p).real(), r);
    };
    c.methods_.xFileControl = [](sqlite3_file* p, int op, void* a) {
      return of(p).real()->pMethods->xFileControl(of(p).real(), op, a);
    };
    c.methods_.xSectorSize = [](sqlite3_file* p) {
      return of(p).real()->pMethods->xSectorSize(of(p).real());
    };
    c.methods_.xDeviceCharacteristics = [](sqlite3_file* p) {
      return of(p).real()->pMethods->xDeviceCharacteristics(of(p).real());
    };
    // Shared memory and memory maps (WAL, mmap) are not used by the store.
    c.methods_.iVersion = 1;
    file.base.pMethods = &c.methods_;
    return rc;
  }

  static int remove(sqlite3_vfs* v, const char* name, int sync_dir) {
    IoCounter& c = of(v);
    ++c.counts_.deletes;
    if (sync_dir) ++c.counts_.syncs;
    return c.base_->xDelete(c.base_, name, sync_dir);
  }

  sqlite3_vfs* base_ = nullptr;
  sqlite3_vfs vfs_{};
  sqlite3_io_methods methods_{};
  Counts counts_;
};

}  // namespace kv::test
