/*
 * Puts a layer over SQLite's default VFS that notes the errno of failed calls for one StoreVfs.
 * The constructor registers the layer, and v_open then allocates the file object of the VFS below
 * and ties it to its StoreVfs in a File. From there the file functions forward through File, and
 * the VFS-wide functions through below(). Open, delete, read, write, truncate, sync and size calls
 * clear errno first and hand their result to kept; the others are forwarded without recording
 * anything.
 */
#include "data/vfs.hpp"

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <new>

namespace kv::data::detail {

namespace {

// pAppData is set to the StoreVfs itself in its constructor, so the object must stay at one
// address while it is registered.
StoreVfs& owner(sqlite3_vfs* v) {
  return *static_cast<StoreVfs*>(v->pAppData);
}

// Keeps errno in `vfs` for a result that is a failure of the system.
int kept(StoreVfs& vfs, int rc) {
  // The low byte of an extended result is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
  // 0xFF is 5, SQLITE_BUSY. This way every form of busy is left out.
  const int primary = rc & 0xFF;
  // Busy, a short read and deleting a file that is not there are ordinary outcomes for SQLite, so
  // they must not replace the errno of a real failure. An errno of 0 also leaves the earlier value
  // in place.
  if (rc != SQLITE_OK && primary != SQLITE_BUSY && rc != SQLITE_IOERR_SHORT_READ &&
      rc != SQLITE_IOERR_DELETE_NOENT && errno != 0)
    vfs.keep(errno);
  return rc;
}

// base has to stay the first member: SQLite passes around a sqlite3_file*, and the functions below
// cast it back to File.
struct File {
  sqlite3_file base;
  sqlite3_file* real;  // allocated for the VFS that opened it
  StoreVfs* owner;     // keeps its failures' errno
};

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
const sqlite3_io_methods* m(sqlite3_file* f) { return real(f)->pMethods; }
int kept(sqlite3_file* f, int rc) {
  return kept(*reinterpret_cast<File*>(f)->owner, rc);
}

// The real file is closed before its memory is freed, since its xClose still works on that memory.
int f_close(sqlite3_file* f) {
  File* file = reinterpret_cast<File*>(f);
  const int rc = file->real->pMethods ? file->real->pMethods->xClose(file->real) : SQLITE_OK;
  std::free(file->real);
  file->real = nullptr;
  return rc;
}
// A successful system call does not reset errno, so it is cleared first; otherwise a leftover
// value could be recorded as the cause of this failure.
int f_read(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
  errno = 0;
  return kept(f, m(f)->xRead(real(f), p, n, at));
}
int f_write(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
  errno = 0;
  return kept(f, m(f)->xWrite(real(f), p, n, at));
}
int f_truncate(sqlite3_file* f, sqlite3_int64 size) {
  errno = 0;
  return kept(f, m(f)->xTruncate(real(f), size));
}
int f_sync(sqlite3_file* f, int flags) {
  errno = 0;
  return kept(f, m(f)->xSync(real(f), flags));
}
int f_size(sqlite3_file* f, sqlite3_int64* size) {
  errno = 0;
  return kept(f, m(f)->xFileSize(real(f), size));
}
// Lock results go back as they are, and a failed lock leaves the kept errno untouched.
int f_lock(sqlite3_file* f, int l) { return m(f)->xLock(real(f), l); }
int f_unlock(sqlite3_file* f, int l) { return m(f)->xUnlock(real(f), l); }
int f_reserved(sqlite3_file* f, int* out) { return m(f)->xCheckReservedLock(real(f), out); }
int f_control(sqlite3_file* f, int op, void* arg) { return m(f)->xFileControl(real(f), op, arg); }
int f_sector(sqlite3_file* f) { return m(f)->xSectorSize(real(f)); }
int f_device(sqlite3_file* f) { return m(f)->xDeviceCharacteristics(real(f)); }
int f_shm_map(sqlite3_file* f, int pg, int sz, int ext, void volatile** p) {
  return m(f)->xShmMap(real(f), pg, sz, ext, p);
}
int f_shm_lock(sqlite3_file* f, int off, int n, int flags) {
  return m(f)->xShmLock(real(f), off, n, flags);
}
void f_shm_barrier(sqlite3_file* f) { m(f)->xShmBarrier(real(f)); }
int f_shm_unmap(sqlite3_file* f, int del) { return m(f)->xShmUnmap(real(f), del); }
// kMethods announces version 3, but the file below may be older and have no xFetch. A null pointer
// with SQLITE_OK tells SQLite that there is no mapping, and it reads through xRead instead.
int f_fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** p) {
  if (m(f)->iVersion < 3) {
    *p = nullptr;
    return SQLITE_OK;
  }
  return m(f)->xFetch(real(f), at, n, p);
}
int f_unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
  return m(f)->iVersion < 3 ? SQLITE_OK : m(f)->xUnfetch(real(f), at, p);
}

// The entries are positional and must follow the member order of sqlite3_io_methods.
const sqlite3_io_methods kMethods = {3,         f_close,   f_read,        f_write,     f_truncate,
                                     f_sync,    f_size,    f_lock,        f_unlock,    f_reserved,
                                     f_control, f_sector,  f_device,      f_shm_map,   f_shm_lock,
                                     f_shm_barrier, f_shm_unmap, f_fetch, f_unfetch};

int v_open(sqlite3_vfs*, sqlite3_filename, sqlite3_file*, int, int*);

// SQLite's default VFS now (not one of these).
sqlite3_vfs* below() {
  // All StoreVfs objects share v_open, so comparing xOpen recognises any of them. Forwarding to
  // one of them would lead back here without end, hence the fallback to "unix".
  sqlite3_vfs* d = sqlite3_vfs_find(nullptr);
  return d->xOpen == v_open ? sqlite3_vfs_find("unix") : d;
}

int v_open(sqlite3_vfs* self, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
  File* file = reinterpret_cast<File*>(f);
  // SQLite calls xClose only on a file whose pMethods is set, so this stays null until the open
  // has succeeded.
  file->base.pMethods = nullptr;
  file->owner = &owner(self);
  sqlite3_vfs* v = below();
  // The size must come from the same VFS that opens the file. Zeroed memory makes the later test
  // of pMethods valid even if that VFS fails before setting it.
  file->real = static_cast<sqlite3_file*>(std::calloc(1, static_cast<std::size_t>(v->szOsFile)));
  if (!file->real) return SQLITE_NOMEM;
  errno = 0;
  const int rc = kept(*file->owner, v->xOpen(v, name, file->real, flags, out));
  if (rc != SQLITE_OK) {
    // The VFS below may have set methods that want closing.
    if (file->real->pMethods) file->real->pMethods->xClose(file->real);
    std::free(file->real);
    file->real = nullptr;
    return rc;
  }
  file->base.pMethods = &kMethods;
  return rc;
}
int v_delete(sqlite3_vfs* self, const char* name, int sync) {
  errno = 0;
  return kept(owner(self), below()->xDelete(below(), name, sync));
}
int v_access(sqlite3_vfs*, const char* name, int flags, int* out) {
  return below()->xAccess(below(), name, flags, out);
}
int v_full(sqlite3_vfs*, const char* name, int n, char* out) {
  return below()->xFullPathname(below(), name, n, out);
}
void* v_dlopen(sqlite3_vfs*, const char* name) { return below()->xDlOpen(below(), name); }
void v_dlerror(sqlite3_vfs*, int n, char* msg) { below()->xDlError(below(), n, msg); }
void (*v_dlsym(sqlite3_vfs*, void* h, const char* sym))(void) {
  return below()->xDlSym(below(), h, sym);
}
void v_dlclose(sqlite3_vfs*, void* h) { below()->xDlClose(below(), h); }
int v_random(sqlite3_vfs*, int n, char* out) { return below()->xRandomness(below(), n, out); }
int v_sleep(sqlite3_vfs*, int us) { return below()->xSleep(below(), us); }
int v_time(sqlite3_vfs*, double* t) { return below()->xCurrentTime(below(), t); }
// The kept errno comes before the answer of the VFS below. It is read without being cleared, so
// take_system_error can still fetch it.
int v_last_error(sqlite3_vfs* self, int n, char* msg) {
  const int e = owner(self).kept();
  return e ? e : below()->xGetLastError(below(), n, msg);
}
int v_time64(sqlite3_vfs*, sqlite3_int64* t) { return below()->xCurrentTimeInt64(below(), t); }

}  // namespace

StoreVfs::StoreVfs() {
  static unsigned made = 0;
  // SQLite looks a VFS up by name, so each object gets its own: "korven1", then "korven2". zName
  // points into name_, which must not change after this.
  name_ = "korven" + std::to_string(++made);
  vfs_.iVersion = 2;
  vfs_.szOsFile = static_cast<int>(sizeof(File));
  vfs_.mxPathname = below()->mxPathname;
  vfs_.zName = name_.c_str();
  vfs_.pAppData = this;
  vfs_.xOpen = v_open;
  vfs_.xDelete = v_delete;
  vfs_.xAccess = v_access;
  vfs_.xFullPathname = v_full;
  vfs_.xDlOpen = v_dlopen;
  vfs_.xDlError = v_dlerror;
  vfs_.xDlSym = v_dlsym;
  vfs_.xDlClose = v_dlclose;
  vfs_.xRandomness = v_random;
  vfs_.xSleep = v_sleep;
  vfs_.xCurrentTime = v_time;
  vfs_.xGetLastError = v_last_error;
  vfs_.xCurrentTimeInt64 = v_time64;
  // Registered last, when all the members are filled in; the 0 keeps it from becoming the default.
  sqlite3_vfs_register(&vfs_, 0);
}

// SQLite's list holds a pointer to vfs_, which has to be taken out before the member is destroyed.
StoreVfs::~StoreVfs() {
  sqlite3_vfs_unregister(&vfs_);
}

}  // namespace kv::data::detail
