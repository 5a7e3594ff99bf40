/*
 * Puts a layer between SQLite and its default VFS that makes a chosen operation fail, kills the
 * process at it, or acts as if the power went off. install() registers the layer, arm() picks the
 * operation and the fault, and the file methods consult one shared State before passing calls on.
 * While a power cut is armed, the bytes that writes and truncates replace are remembered until
 * their file is synced. restore_after_power_cut() then puts back what was never synced, and walk()
 * repeats a run with the fault one operation later each time.
 */
#include "faults/fault_vfs.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

namespace kv::faults {

namespace {

// One write or truncate that has not been synced yet, with what is needed to take it back.
struct Undo {
  std::string path;
  sqlite3_int64 at = 0;
  std::string old;              // the bytes that were there (short at the end of file)
  sqlite3_int64 old_size = 0;   // the file's size before the change
};

// fired is set once per arming, when the fault strikes. cut lasts longer: from then on writes,
// truncates, syncs, creations and removals all fail until disarm() or arm() clears it.
struct State {
  sqlite3_vfs* real = nullptr;
  bool armed = false;
  Op op = Op::Any;
  int n = 0;
  Fault fault = Fault::Fail;
  int seen = 0;
  bool fired = false;
  bool cut = false;  // the power is off
  int last_errno = 0;
  std::vector<Undo> undo;
};

State& st() {
  static State s;
  return s;
}

// base has to come first, because SQLite hands back a sqlite3_file pointer that is cast to this
// type. SQLite supplies the memory as raw bytes and runs no constructor, so path is a pointer that
// v_open creates and x_close deletes.
struct ShimFile {
  sqlite3_file base;
  sqlite3_file* real;
  std::string* path;
};

sqlite3_file* real_of(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

// Whether this operation gets the fault; a Kill ends the process here.
bool strikes(Op kind) {
  State& s = st();
  // Once the power is off every operation asked about fails, whatever its kind, and none is
  // counted any more.
  if (s.cut) return true;
  if (!s.armed || s.fired || (s.op != Op::Any && s.op != kind)) return false;
  // With n = 3 the first two matching operations pass and the third is struck. Those after it pass
  // again, since fired is then set, unless the power was cut.
  if (++s.seen < s.n) return false;
  s.fired = true;
  // SIGKILL cannot be caught, so the process ends before the struck operation takes place and
  // without any cleanup.
  if (s.fault == Fault::Kill) ::raise(SIGKILL);
  if (s.fault == Fault::PowerCut) s.cut = true;
  return true;
}

int write_fault() {
  State& s = st();
  // A full disk is reported as such while the power is on; after a cut the error is a plain I/O
  // error whatever the fault.
  s.last_errno = (s.fault == Fault::Full || s.fault == Fault::StaysFull) && !s.cut ? ENOSPC : EIO;
  errno = s.last_errno;
  return s.last_errno == ENOSPC ? SQLITE_FULL : SQLITE_IOERR_WRITE;
}

bool keeping_undo() { return st().armed && st().fault == Fault::PowerCut && !st().cut; }

// Must run before the change reaches the real file, as it reads the old bytes from there. For 40
// bytes at 80 in a file of 100 it keeps 20 bytes; for a write wholly past the end it keeps none,
// and old_size alone undoes it.
void remember(sqlite3_file* f, sqlite3_int64 at, sqlite3_int64 len) {
  sqlite3_file* r = real_of(f);
  Undo u;
  u.path = *reinterpret_cast<ShimFile*>(f)->path;
  u.at = at;
  r->pMethods->xFileSize(r, &u.old_size);
  const sqlite3_int64 have = std::max<sqlite3_int64>(0, std::min(len, u.old_size - at));
  u.old.assign(static_cast<std::size_t>(have), '\0');
  if (have > 0) r->pMethods->xRead(r, u.old.data(), static_cast<int>(have), at);
  st().undo.push_back(std::move(u));
}

int x_close(sqlite3_file* f) {
  auto* s = reinterpret_cast<ShimFile*>(f);
  int rc = s->real->pMethods ? s->real->pMethods->xClose(s->real) : SQLITE_OK;
  delete s->path;
  s->path = nullptr;
  return rc;
}
int x_read(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
  return real_of(f)->pMethods->xRead(real_of(f), p, n, at);
}
// Whether a full disk refuses the write: one that grows the file.
bool refused_by_full_disk(sqlite3_file* f, int n, sqlite3_int64 at) {
  // With StaysFull the disk remains full after the first fault, yet overwriting in place still
  // works, as it does on a real full disk. In a file of 4096 bytes, 4096 bytes at 0 pass and the
  // same at 4096 are refused.
  if (!st().fired || st().fault != Fault::StaysFull) return false;
  sqlite3_int64 size = 0;
  real_of(f)->pMethods->xFileSize(real_of(f), &size);
  return at + n > size;
}

int x_write(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
  if (refused_by_full_disk(f, n, at)) {
    st().last_errno = errno = ENOSPC;
    return SQLITE_FULL;
  }
  if (strikes(Op::Write)) return write_fault();
  if (keeping_undo()) remember(f, at, n);
  return real_of(f)->pMethods->xWrite(real_of(f), p, n, at);
}
int x_truncate(sqlite3_file* f, sqlite3_int64 size) {
  // Truncates are not counted as operations and fail only when the power is off.
  if (st().cut) return write_fault();
  if (keeping_undo()) {
    sqlite3_int64 now = 0;
    real_of(f)->pMethods->xFileSize(real_of(f), &now);
    // Keeps the tail about to be lost: from 300 bytes down to 100, the 200 bytes at 100. A
    // truncate that does not shrink the file leaves no entry.
    if (now > size) remember(f, size, now - size);
  }
  return real_of(f)->pMethods->xTruncate(real_of(f), size);
}
int x_sync(sqlite3_file* f, int flags) {
  if (strikes(Op::Sync)) {
    State& s = st();
    s.last_errno = s.fault == Fault::Full && !s.cut ? ENOSPC : EIO;
    errno = s.last_errno;
    return SQLITE_IOERR_FSYNC;
  }
  const int rc = real_of(f)->pMethods->xSync(real_of(f), flags);
  if (rc == SQLITE_OK) {
    const std::string& path = *reinterpret_cast<ShimFile*>(f)->path;
    auto& u = st().undo;
    // What was synced survives a power cut, so the entries of this path are dropped, whichever
    // open handle wrote them. Other files keep theirs.
    std::erase_if(u, [&](const Undo& e) { return e.path == path; });
  }
  return rc;
}
int x_file_size(sqlite3_file* f, sqlite3_int64* size) {
  return real_of(f)->pMethods->xFileSize(real_of(f), size);
}
int x_lock(sqlite3_file* f, int l) { return real_of(f)->pMethods->xLock(real_of(f), l); }
int x_unlock(sqlite3_file* f, int l) { return real_of(f)->pMethods->xUnlock(real_of(f), l); }
int x_check_reserved(sqlite3_file* f, int* out) {
  return real_of(f)->pMethods->xCheckReservedLock(real_of(f), out);
}
int x_file_control(sqlite3_file* f, int op, void* arg) {
  return real_of(f)->pMethods->xFileControl(real_of(f), op, arg);
}
int x_sector_size(sqlite3_file* f) { return real_of(f)->pMethods->xSectorSize(real_of(f)); }
int x_device(sqlite3_file* f) {
  return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f));
}
int x_shm_map(sqlite3_file* f, int pg, int sz, int ext, void volatile** p) {
  return real_of(f)->pMethods->xShmMap(real_of(f), pg, sz, ext, p);
}
int x_shm_lock(sqlite3_file* f, int off, int n, int flags) {
  return real_of(f)->pMethods->xShmLock(real_of(f), off, n, flags);
}
void x_shm_barrier(sqlite3_file* f) { real_of(f)->pMethods->xShmBarrier(real_of(f)); }
int x_shm_unmap(sqlite3_file* f, int del) {
  return real_of(f)->pMethods->xShmUnmap(real_of(f), del);
}
int x_fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** p) {
  return real_of(f)->pMethods->xFetch(real_of(f), at, n, p);
}
int x_unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
  return real_of(f)->pMethods->xUnfetch(real_of(f), at, p);
}

// The order is fixed by sqlite3_io_methods. The leading 3 is its version and tells SQLite that the
// shared memory and fetch methods are present.
const sqlite3_io_methods kMethods = {
    3,           x_close,      x_read,           x_write,       x_truncate,  x_sync,
    x_file_size, x_lock,       x_unlock,         x_check_reserved, x_file_control,
    x_sector_size, x_device,   x_shm_map,        x_shm_lock,    x_shm_barrier,
    x_shm_unmap, x_fetch,      x_unfetch,
};

int v_open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
  auto* s = reinterpret_cast<ShimFile*>(f);
  // SQLite calls xClose if pMethods is set, even when the open failed. It stays null until the
  // real file is open and path exists.
  s->base.pMethods = nullptr;
  // The real VFS's file lies directly behind this struct, in the room install() adds to szOsFile.
  s->real = reinterpret_cast<sqlite3_file*>(s + 1);
  s->path = nullptr;
  // Opening with the create flag counts as a creation only if the file is not there yet. A file
  // without a name is not counted.
  const bool creates = (flags & SQLITE_OPEN_CREATE) && name && ::access(name, F_OK) != 0;
  if (creates && strikes(Op::Create)) {
    State& t = st();
    t.last_errno = t.fault == Fault::Full && !t.cut ? ENOSPC : EIO;
    errno = t.last_errno;
    return SQLITE_CANTOPEN;
  }
  sqlite3_vfs* real = st().real;
  const int rc = real->xOpen(real, name, s->real, flags, out);
  if (rc != SQLITE_OK) return rc;
  s->path = new std::string(name ? name : "");
  s->base.pMethods = &kMethods;
  (void)vfs;
  return rc;
}
int v_delete(sqlite3_vfs*, const char* name, int sync) {
  // Removals, like truncates, are not counted, but none gets through once the power is off.
  if (st().cut) return SQLITE_IOERR_DELETE;
  const int rc = st().real->xDelete(st().real, name, sync);
  // A removal is durable: nothing is undone in a file of that name any more.
  if (rc == SQLITE_OK) std::erase_if(st().undo, [&](const Undo& e) { return e.path == name; });
  return rc;
}
int v_access(sqlite3_vfs*, const char* name, int flags, int* out) {
  return st().real->xAccess(st().real, name, flags, out);
}
int v_full_pathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return st().real->xFullPathname(st().real, name, n, out);
}
void* v_dlopen(sqlite3_vfs*, const char* name) { return st().real->xDlOpen(st().real, name); }
void v_dlerror(sqlite3_vfs*, int n, char* msg) { st().real->xDlError(st().real, n, msg); }
void (*v_dlsym(sqlite3_vfs*, void* h, const char* sym))(void) {
  return st().real->xDlSym(st().real, h, sym);
}
void v_dlclose(sqlite3_vfs*, void* h) { st().real->xDlClose(st().real, h); }
int v_randomness(sqlite3_vfs*, int n, char* out) {
  return st().real->xRandomness(st().real, n, out);
}
int v_sleep(sqlite3_vfs*, int us) { return st().real->xSleep(st().real, us); }
int v_current_time(sqlite3_vfs*, double* t) { return st().real->xCurrentTime(st().real, t); }
int v_last_error(sqlite3_vfs*, int n, char* msg) {
  // SQLite asks for the error behind a failure; the injected one is given, since the real VFS
  // knows nothing of it.
  if (st().fired && st().last_errno) return st().last_errno;
  return st().real->xGetLastError(st().real, n, msg);
}
int v_current_time64(sqlite3_vfs*, sqlite3_int64* t) {
  return st().real->xCurrentTimeInt64(st().real, t);
}

sqlite3_vfs g_vfs;

}  // namespace

void install() {
  State& s = st();
  if (s.real) return;
  // Has to be looked up before g_vfs is registered as the default. Afterwards the lookup would
  // return this layer, and its calls would go round in a circle.
  s.real = sqlite3_vfs_find(nullptr);
  // The copy brings along the fields not replaced below, such as the longest path name.
  g_vfs = *s.real;
  // Version 2 ends with xCurrentTimeInt64, so SQLite does not look for the system call methods of
  // version 3 here.
  g_vfs.iVersion = 2;
  g_vfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + s.real->szOsFile;
  g_vfs.zName = "kv-faults";
  g_vfs.pNext = nullptr;
  g_vfs.xOpen = v_open;
  g_vfs.xDelete = v_delete;
  g_vfs.xAccess = v_access;
  g_vfs.xFullPathname = v_full_pathname;
  g_vfs.xDlOpen = v_dlopen;
  g_vfs.xDlError = v_dlerror;
  g_vfs.xDlSym = v_dlsym;
  g_vfs.xDlClose = v_dlclose;
  g_vfs.xRandomness = v_randomness;
  g_vfs.xSleep = v_sleep;
  g_vfs.xCurrentTime = v_current_time;
  g_vfs.xGetLastError = v_last_error;
  g_vfs.xCurrentTimeInt64 = v_current_time64;
  // The 1 makes it the default, so connections that name no VFS go through it too.
  sqlite3_vfs_register(&g_vfs, 1);
}

// n counts from 1. Everything from an earlier arming is cleared, so seen starts at 0 with this
// call and not with the opening of a file.
void arm(Op op, int n, Fault fault) {
  State& s = st();
  s.armed = true;
  s.op = op;
  s.n = n;
  s.fault = fault;
  s.seen = 0;
  s.fired = false;
  s.cut = false;
  s.last_errno = 0;
  s.undo.clear();
}

// fired and seen are left as they are, so fired() and counted() can still be asked afterwards.
void disarm() {
  State& s = st();
  s.armed = false;
  s.cut = false;
  s.undo.clear();
}

bool fired() { return st().fired; }

// Works without waiting for a counted operation. Old bytes are kept only while a PowerCut is
// armed, so it must have been armed before the writes that are to be taken back.
void cut_power_now() {
  st().fired = true;
  st().cut = true;
}
int counted() { return st().seen; }

void restore_after_power_cut() {
  State& s = st();
  // Newest first, because each entry holds the state just before its own change. If A was
  // overwritten by B and then by C, the first step brings back B and the second A.
  for (auto it = s.undo.rbegin(); it != s.undo.rend(); ++it) {
    const int fd = ::open(it->path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;  // removed since: a removal is durable
    if (!it->old.empty() &&
        ::pwrite(fd, it->old.data(), it->old.size(), static_cast<off_t>(it->at)) < 0) {
      ::close(fd);
      continue;
    }
    // Sets the old length after the bytes are back: this cuts off what a write had added, and
    // gives a shortened file its former size.
    if (::ftruncate(fd, static_cast<off_t>(it->old_size)) != 0) {
      ::close(fd);
      continue;
    }
    ::close(fd);
  }
  disarm();
}

int walk(Op op, Fault fault, const Run& run, const std::function<void(int n, bool fired)>& check,
         int limit) {
  for (int n = 1; n <= limit; ++n) {
    // run gets the arming as a function, so it can do its preparations first and start the count
    // where it chooses.
    run([&] { arm(op, n, fault); });
    const bool hit = fired();
    if (fault == Fault::PowerCut) {
      // The files are put back before check runs, so check sees them as they would be after the
      // power returned.
      restore_after_power_cut();
    } else {
      disarm();
    }
    check(n, hit);
    // The fault found nothing to strike, so the run went through whole. With five matching
    // operations n goes to 6, check is called six times, the last with false, and 5 is returned.
    if (!hit) return n - 1;
  }
  return limit;
}

}  // namespace kv::faults
