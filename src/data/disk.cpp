#include "data/disk.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

#include "data/errors.hpp"
#include "data/schema.hpp"
#include "data/sql.hpp"
#include "data/vfs.hpp"

namespace kv::data::detail {

namespace {

constexpr std::chrono::milliseconds kRetry{5};
constexpr unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
constexpr char kDatabaseMagic[16] = "SQLite format 3";  // with its NUL, 16 bytes

uint32_t be32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// A file descriptor closed on destruction.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

// Reads n bytes at offset; false when the file is shorter or the read fails.
bool read_at(int fd, void* buf, std::size_t n, off_t at) {
  auto* p = static_cast<unsigned char*>(buf);
  while (n > 0) {
    const ssize_t got = ::pread(fd, p, n, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= static_cast<std::size_t>(got);
    at += got;
  }
  return true;
}

bool write_all(int fd, const unsigned char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t put = ::write(fd, p, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    p += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the names in a folder durable.
void sync_folder(const std::string& folder) {
  Fd d(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (d.fd >= 0) ::fsync(d.fd);
}

// An SQLite database with nothing in it: one page whose b-tree holds no cell.
bool empty_database(const unsigned char* head, std::size_t size) {
  if (size < 108 || std::memcmp(head, kDatabaseMagic, 16) != 0) return false;
  uint32_t page = (uint32_t{head[16]} << 8) | head[17];
  if (page == 1) page = 65536;
  return size == page && head[100] == 0x0D && head[103] == 0 && head[104] == 0;
}

// The first 100 bytes of a record file of `size` bytes: 0 when it may be ours, 36 when it
// cannot be (not an SQLite database, another program's, cut short).
int judge_header(const unsigned char* h, sqlite3_int64 size) {
  if (std::memcmp(h, kDatabaseMagic, 16) != 0) return INVALID_DATA_FILE;
  if (static_cast<int32_t>(be32(h + 68)) != kApplicationId) return INVALID_DATA_FILE;
  uint32_t page = (uint32_t{h[16]} << 8) | h[17];
  if (page == 1) page = 65536;
  const uint32_t pages = be32(h + 28);
  // The page count is valid when written by the version that last changed the file.
  const bool count_valid = be32(h + 92) == be32(h + 24) && pages > 0;
  if (count_valid && static_cast<uint64_t>(size) < uint64_t{page} * pages)
    return INVALID_DATA_FILE;  // cut short
  return OK;
}

// Copies the anchor's bytes to a new file beside it; 0 or a store code.
int save_aside(const char* anchor, sqlite3_file* f, sqlite3_int64 size) {
  Fd out(-1);
  std::string name;
  for (int i = 0; i < 100 && out.fd < 0; ++i) {
    name = std::string(anchor) + ".old" + (i ? std::to_string(i) : "");
    out.fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out.fd < 0 && errno != EEXIST) return error_of_system(errno);
  }
  if (out.fd < 0) return ACCESS_DENIED;
  std::vector<unsigned char> buf(65536);
  for (sqlite3_int64 at = 0; at < size;) {
    const int n = static_cast<int>(std::min<sqlite3_int64>(size - at, 65536));
    const int rc = f->pMethods->xRead(f, buf.data(), n, at);
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return IO_ERROR;
    if (!write_all(out.fd, buf.data(), static_cast<std::size_t>(n))) {
      const int code = error_of_system(errno);
      ::unlink(name.c_str());
      return code;
    }
    at += n;
  }
  if (::fsync(out.fd) != 0) {
    const int code = error_of_system(errno);
    ::unlink(name.c_str());
    return code;
  }
  sync_folder(folder_of(anchor));
  return OK;
}

// The super-journal a journal names at its end, or "".
std::string super_journal_of(int fd, off_t size) {
  if (size < 16 + 28) return {};
  unsigned char tail[16];
  if (!read_at(fd, tail, 16, size - 16) || std::memcmp(tail + 8, kJournalMagic, 8) != 0) return {};
  const uint32_t len = be32(tail);
  const uint32_t sum = be32(tail + 4);
  if (len == 0 || len > 4096 || static_cast<off_t>(len) + 16 > size) return {};
  std::string name(len, '\0');
  if (!read_at(fd, name.data(), len, size - 16 - static_cast<off_t>(len))) return {};
  uint32_t check = 0;
  for (unsigned char c : name) check += c;
  if (check != sum) return {};
  return name.substr(0, name.find('\0'));
}

// Whether a process is ending: gone, a zombie, exiting, or with a SIGKILL pending.
bool ending(pid_t pid) {
  const std::string base = "/proc/" + std::to_string(pid);
  FILE* f = std::fopen((base + "/stat").c_str(), "r");
  if (!f) return true;
  char line[1024] = {};
  const bool got = std::fgets(line, sizeof line, f) != nullptr;
  std::fclose(f);
  if (!got) return true;
  const char* after = std::strrchr(line, ')');  // the command name may hold anything
  char state = 0;
  unsigned long flags = 0;
  if (!after || std::sscanf(after + 1, " %c %*d %*d %*d %*d %*d %lu", &state, &flags) != 2)
    return false;
  constexpr unsigned long kExiting = 0x4;  // PF_EXITING
  if (state == 'Z' || state == 'X' || (flags & kExiting)) return true;
  f = std::fopen((base + "/status").c_str(), "r");
  if (!f) return true;
  bool killed = false;
  while (std::fgets(line, sizeof line, f)) {
    unsigned long long mask = 0;
    if ((std::sscanf(line, "SigPnd: %llx", &mask) == 1 ||
         std::sscanf(line, "ShdPnd: %llx", &mask) == 1) &&
        (mask & (1ull << (SIGKILL - 1))))
      killed = true;
  }
  std::fclose(f);
  return killed;
}

}  // namespace

Holders lock_holders(const char* anchor) {
  const std::string folder = folder_of(std::string(anchor));
  std::set<std::tuple<unsigned, unsigned, unsigned long>> files;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      struct stat st {};
      if (::fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
        files.insert({major(st.st_dev), minor(st.st_dev), static_cast<unsigned long>(st.st_ino)});
    }
    ::closedir(d);
  }
  FILE* locks = std::fopen("/proc/locks", "r");
  if (!locks) return Holders::Running;  // cannot tell: a holder is taken to be running
  Holders found = Holders::None;
  char line[512];
  while (found != Holders::Running && std::fgets(line, sizeof line, locks)) {
    if (std::strstr(line, "->")) continue;  // a process waiting, not holding
    char kind[16] = {};
    long pid = 0;
    unsigned maj = 0, min = 0;
    unsigned long ino = 0;
    if (std::sscanf(line, "%*s %15s %*s %*s %ld %x:%x:%lu", kind, &pid, &maj, &min, &ino) != 5)
      continue;
    if (pid <= 0 || pid == ::getpid() || !files.count({maj, min, ino})) continue;
    found = ending(static_cast<pid_t>(pid)) ? Holders::Ending : Holders::Running;
  }
  std::fclose(locks);
  return found;
}

int wait_for_ending_holders(void* anchor, int count) {
  constexpr int kTriesWithoutHolder = 4;
  if (count * kRetry >= kHolderWait) return 0;
  const Holders h = lock_holders(static_cast<const char*>(anchor));
  if (h == Holders::Running || (h == Holders::None && count >= kTriesWithoutHolder)) return 0;
  std::this_thread::sleep_for(kRetry);
  return 1;
}

int lock_exclusively(sqlite3_file* f, const char* anchor) {
  if (!f || !f->pMethods) return SQLITE_CANTOPEN;
  const auto* m = f->pMethods;
  for (int tries = 0;; ++tries) {
    int rc = m->xLock(f, SQLITE_LOCK_SHARED);
    if (rc == SQLITE_OK) rc = m->xLock(f, SQLITE_LOCK_RESERVED);
    if (rc == SQLITE_OK) rc = m->xLock(f, SQLITE_LOCK_EXCLUSIVE);
    if (rc == SQLITE_OK) return rc;
    // Back to the lock the file had: none, or the shared lock SQLite holds to read it.
    m->xUnlock(f, SQLITE_LOCK_SHARED);
    // Waited for as SQLite's busy handler waits for a transaction's locks.
    if (rc != SQLITE_BUSY || wait_for_ending_holders(const_cast<char*>(anchor), tries) == 0)
      return rc;
  }
}

int check_anchor(const char* anchor) {
  struct stat st {};
  if (::stat(anchor, &st) != 0) {
    if (errno == ENOENT) return OK;  // made when the connection opens it
    return error_of_system(errno);
  }
  if (!S_ISREG(st.st_mode)) return INVALID_DATA_FILE;
  // The journals of every commit are made in the folder.
  if (::access(folder_of(std::string(anchor)).c_str(), W_OK | X_OK) != 0) return error_of_system(errno);
  return OK;
}

int claim_anchor(sqlite3_file* f, const char* anchor, StoreVfs& vfs, bool& held, bool& emptied) {
  held = emptied = false;
  const int rc = lock_exclusively(f, anchor);
  if (rc != SQLITE_OK) {
    held = (rc & 0xFF) == SQLITE_BUSY;
    return error_of(rc, vfs.take_system_error(), folder_of(anchor));
  }
  sqlite3_int64 size = 0;
  if (f->pMethods->xFileSize(f, &size) != SQLITE_OK) return IO_ERROR;
  if (size == 0) return OK;
  unsigned char head[108] = {};
  const int n = static_cast<int>(std::min<sqlite3_int64>(size, sizeof head));
  const int read = f->pMethods->xRead(f, head, n, 0);
  if (read != SQLITE_OK && read != SQLITE_IOERR_SHORT_READ) return IO_ERROR;
  if (empty_database(head, static_cast<std::size_t>(size))) return OK;

  const int saved = save_aside(anchor, f, size);
  if (saved != OK) return saved;
  if (f->pMethods->xTruncate(f, 0) != SQLITE_OK) return IO_ERROR;
  if (f->pMethods->xSync(f, SQLITE_SYNC_FULL) != SQLITE_OK) return IO_ERROR;
  emptied = true;
  return OK;
}

int check_header(const std::string& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.fd < 0) return error_of_system(errno);
  struct stat st {};
  if (::fstat(fd.fd, &st) != 0) return IO_ERROR;
  unsigned char h[100];
  if (st.st_size < 100 || !read_at(fd.fd, h, sizeof h, 0)) return INVALID_DATA_FILE;
  return judge_header(h, st.st_size);
}

int check_header(sqlite3_file* f) {
  sqlite3_int64 size = 0;
  if (!f || !f->pMethods) return INVALID_DATA_FILE;
  if (f->pMethods->xFileSize(f, &size) != SQLITE_OK) return IO_ERROR;
  unsigned char h[100];
  if (size < 100) return INVALID_DATA_FILE;
  const int rc = f->pMethods->xRead(f, h, sizeof h, 0);
  if (rc == SQLITE_IOERR_SHORT_READ) return INVALID_DATA_FILE;
  if (rc != SQLITE_OK) return IO_ERROR;
  return judge_header(h, size);
}

bool hot_journal(const std::string& path, off_t size) {
  if (size == 0) return false;
  Fd fd(::open((path + "-journal").c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.fd < 0) return false;
  struct stat st {};
  if (::fstat(fd.fd, &st) != 0 || st.st_size < 28) return false;
  unsigned char h[12];
  if (!read_at(fd.fd, h, sizeof h, 0) || std::memcmp(h, kJournalMagic, 8) != 0) return false;
  // No page saved yet: the file was not written.
  if (be32(h + 8) == 0) return false;
  const std::string super = super_journal_of(fd.fd, st.st_size);
  // A journal of a commit whose super-journal is gone belongs to a finished commit.
  return super.empty() || ::access(super.c_str(), F_OK) == 0;
}

std::vector<std::string> super_journals(const char* anchor) {
  const std::string path = anchor;
  const std::string folder = folder_of(path);
  const std::string prefix = path.substr(path.rfind('/') + 1) + "-mj";
  std::vector<std::string> found;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return found;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0)
      found.push_back(folder == "." ? name : folder + "/" + name);
  }
  ::closedir(d);
  return found;
}

void remove_stale_super_journals(sqlite3* db, std::vector<std::string>& found) {
  if (found.empty()) return;
  std::set<std::string> open_journals;
  for (int i = 2; const char* schema = sqlite3_db_name(db, i); ++i) {
    const char* file = sqlite3_db_filename(db, schema);
    if (file && *file) open_journals.insert(std::string(file) + "-journal");
  }
  std::vector<std::string> kept;
  for (const std::string& mj : found) {
    Fd fd(::open(mj.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.fd < 0) {
      // Gone (SQLite removes one once it has rolled back the journals it names), or to be
      // tried again at the next file.
      if (errno != ENOENT) kept.push_back(mj);
      continue;
    }
    struct stat st {};
    if (::fstat(fd.fd, &st) != 0) {
      kept.push_back(mj);
      continue;
    }
    if (st.st_size > (1 << 20)) continue;  // not one SQLite wrote
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    if (st.st_size > 0 && !read_at(fd.fd, text.data(), text.size(), 0)) {
      kept.push_back(mj);
      continue;
    }
    // Its files: NUL-terminated journal names. One that is not open may still need it.
    bool all_open = true;
    for (std::size_t at = 0; at < text.size() && all_open;) {
      const std::size_t end = text.find('\0', at);
      const std::string child = text.substr(at, end == std::string::npos ? end : end - at);
      if (!child.empty()) all_open = open_journals.count(child) > 0;
      if (end == std::string::npos) break;
      at = end + 1;
    }
    if (all_open) {
      ::unlink(mj.c_str());
    } else {
      kept.push_back(mj);
    }
  }
  found = std::move(kept);
}

int move_into_place(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno == EEXIST) return ACCESS_DENIED;
    // A file system without the no-replace rename: a link fails as well when `to` exists.
    if (errno != EINVAL && errno != ENOSYS) return error_of_system(errno);
    if (::link(from.c_str(), to.c_str()) != 0)
      return errno == EEXIST ? ACCESS_DENIED : error_of_system(errno);
    ::unlink(from.c_str());
  }
  sync_folder(folder_of(to));
  return OK;
}

}  // namespace kv::data::detail
