#include "data/backup.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>

#include "data/backup_files.hpp"
#include "data/clean_close.hpp"
#include "data/connection.hpp"
#include "data/disk.hpp"
#include "data/sql.hpp"
#include "data/table_impl.hpp"

namespace kv::data {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPartial = ".partial";
constexpr std::string_view kRestored = ".restore";
constexpr std::string_view kIntentHeading = "korven restore 1";

struct Fd {
  int fd;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

std::string in_dir(const std::string& directory, std::string_view name) {
  std::string p = directory.empty() ? std::string(name) : directory + "/" + std::string(name);
  return p;
}

std::string folder_name(const std::string& directory) {
  return directory.empty() ? "." : directory;
}

Status system_failure(int e = errno) {
  return Status(detail::error_of_system(e ? e : EIO));
}

bool ends_with(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// The names of the folder's entries.
std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> out;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return out;
  while (const dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") out.push_back(n);
  }
  ::closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

Status sync_path(const std::string& path, bool folder) {
  Fd fd(::open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC));
  if (fd.fd < 0 || ::fsync(fd.fd) != 0) return system_failure();
  return Status();
}

// A name backups are given: 2027-01-02T10-40-12Z, or with -02 to -99 after it.
bool backup_name(std::string_view n) {
  static constexpr std::string_view kForm = "dddd-dd-ddTdd-dd-ddZ";
  if (n.size() != kForm.size() && n.size() != kForm.size() + 3) return false;
  for (std::size_t i = 0; i < n.size(); ++i) {
    const char f = i < kForm.size() ? kForm[i] : i == kForm.size() ? '-' : 'd';
    if (f == 'd' ? (n[i] < '0' || n[i] > '9') : n[i] != f) return false;
  }
  return true;
}

// Removes a folder of backup copies and the folder (no subfolders in it).
void remove_folder(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
}

Status copy_bytes(const std::string& from, const std::string& to) {
  Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (in.fd < 0) return system_failure();
  Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
  if (out.fd < 0) return system_failure();
  std::vector<char> buf(1 << 16);
  for (;;) {
    const ssize_t n = ::read(in.fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return system_failure();
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out.fd, buf.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return system_failure();
      done += w;
    }
  }
  if (::fsync(out.fd) != 0) return system_failure();
  return Status();
}

Status backup_copy(sqlite3* db, const std::string& schema, const std::string& path) {
  sqlite3* dest = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           nullptr);
  int sys = 0;
  // A copy is of no use until its folder is renamed: it needs no journal of its own; it
  // is synced as a whole below.
  if (rc == SQLITE_OK) rc = detail::exec(dest, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF");
  if (rc == SQLITE_OK) {
    sqlite3_backup* b = sqlite3_backup_init(dest, "main", db, schema.c_str());
    if (!b) {
      rc = sqlite3_errcode(dest);
    } else {
      rc = sqlite3_backup_step(b, -1);
      const int finished = sqlite3_backup_finish(b);
      if (rc == SQLITE_DONE) rc = finished;
    }
  }
  if (rc != SQLITE_OK) sys = sqlite3_system_errno(dest);
  sqlite3_close_v2(dest);
  if (rc != SQLITE_OK) {
    const int code = detail::error_of(rc, sys, fs::path(path).parent_path().string());
    return Status(code != OK ? code : IO_ERROR);
  }
  return sync_path(path, false);
}

// A name after every backup's there: the time, with a number after it when a backup of
// the same second (or a later one, the clock set back) is there.
std::string new_name(const std::string& folder) {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  gmtime_r(&now, &t);
  char base[32];
  std::strftime(base, sizeof base, "%Y-%m-%dT%H-%M-%SZ", &t);
  std::string last;
  for (std::string n : entries(folder)) {
    if (ends_with(n, kPartial)) n.resize(n.size() - kPartial.size());
    if (backup_name(n) && n > last) last = n;
  }
  std::string name = base;
  if (name > last) return name;
  // Numbered after the last one's time, which is this second's or, the clock set back
  // meanwhile, a later one: the order of the names stays the order they were made.
  const std::string time = last.substr(0, name.size());
  for (int i = 2; i <= 99; ++i) {
    char more[8];
    std::snprintf(more, sizeof more, "-%02d", i);
    name = time + more;
    if (name > last) return name;
  }
  return "";
}

// The complete backups in folder KORVEN.BAK, oldest first (the names sort by time).
std::vector<std::string> complete(const std::string& folder) {
  std::vector<std::string> out;
  for (const std::string& n : entries(folder)) {
    if (!backup_name(n)) continue;
    const std::string dir = in_dir(folder, n);
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    if (CleanClose::read(dir).empty()) continue;
    out.push_back(n);
  }
  return out;
}

// Drops backups beyond the last keep: each renamed out of the list first, then removed.
void rotate(const std::string& folder, int keep) {
  auto all = complete(folder);
  while (static_cast<int>(all.size()) > keep) {
    const std::string dir = in_dir(folder, all.front());
    const std::string gone = dir + std::string(kPartial);
    if (::rename(dir.c_str(), gone.c_str()) == 0) remove_folder(gone);
    all.erase(all.begin());
  }
  (void)sync_path(folder, true);
}

struct Source {
  std::string name;    // "KVTITLE.DAT"
  std::string schema;  // attached as
  FileState state;
};

Status backup_of(detail::Connection& conn, const std::string& directory, int keep, bool* made,
                 std::string* made_name, bool rotating = true) {
  if (made) *made = false;
  if (made_name) made_name->clear();
  if (keep < 1) keep = 1;
  std::vector<Source> files;
  for (const Table::Impl* t : conn.tables()) {
    if (t->schema.empty() || !t->os_file) continue;
    const std::string name = t->layout.path();
    const auto state = detail::file_state(t->os_file, in_dir(directory, name));
    if (!state) return Status(INVALID_DATA_FILE);
    files.push_back({name, t->schema, *state});
  }
  if (files.empty()) return Status();
  const std::string folder = in_dir(directory, kBackupFolder);
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) {
    if (errno != ENOENT) return system_failure();
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return system_failure();
    if (Status s = sync_path(folder_name(directory), true); !s.ok()) return s;
  } else if (!S_ISDIR(st.st_mode)) {
    return Status(ACCESS_DENIED);
  }
  // What a backup cut short left (the store is held: nobody else is making one).
  for (const std::string& n : entries(folder)) {
    if (ends_with(n, kPartial)) remove_folder(in_dir(folder, n));
  }
  const auto earlier = complete(folder);
  CleanClose last;
  std::string last_dir;
  if (!earlier.empty()) {
    last_dir = in_dir(folder, earlier.back());
    last = CleanClose::read(last_dir);
  }
  const bool same = last.files().size() == files.size() &&
                    std::all_of(files.begin(), files.end(), [&](const Source& f) {
                      return last.unchanged(f.name, f.state);
                    });
  if (same) {
    if (rotating) rotate(folder, keep);
    return Status();
  }
  const std::string name = new_name(folder);
  if (name.empty()) return Status(ACCESS_DENIED);
  const std::string partial = in_dir(folder, name + std::string(kPartial));
  if (::mkdir(partial.c_str(), 0755) != 0) return system_failure();
  const auto fail = [&](Status s) {
    remove_folder(partial);
    return s;
  };
  CleanClose manifest;
  for (const Source& f : files) {
    const std::string copy = in_dir(partial, f.name);
    bool linked = false;
    if (!last_dir.empty() && last.unchanged(f.name, f.state)) {
      linked = ::link(in_dir(last_dir, f.name).c_str(), copy.c_str()) == 0;
    }
    if (!linked) {
      if (Status s = backup_copy(conn.db(), f.schema, copy); !s.ok()) return fail(s);
    }
    manifest.record(f.name, f.state);
  }
  // The record of what was copied, written and synced with the folder.
  if (Status s = manifest.write(partial); !s.ok()) return fail(s);
  const std::string done = in_dir(folder, name);
  if (::rename(partial.c_str(), done.c_str()) != 0) return fail(system_failure());
  if (Status s = sync_path(folder, true); !s.ok()) return s;
  if (made) *made = true;
  if (made_name) *made_name = name;
  if (rotating) rotate(folder, keep);
  return Status();
}

std::vector<std::string> intent_files(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  bool first = true;
  while (at < text.size()) {
    const auto nl = text.find('\n', at);
    if (nl == std::string::npos) return {};
    const std::string line = text.substr(at, nl - at);
    at = nl + 1;
    if (first) {
      if (line != kIntentHeading) return {};
      first = false;
      continue;
    }
    // Only record files are ever restored.
    if (line.find('/') != std::string::npos || !ends_with(line, ".DAT") || line == ".DAT")
      return {};
    out.push_back(line);
  }
  return out;
}

// Moves the restored files named by the intent into place (each original's journal
// removed first: it belongs to the file being replaced), then removes the intent.
int apply_intent(const std::string& directory, const std::vector<std::string>& names) {
  for (const std::string& n : names) {
    const std::string file = in_dir(directory, n);
    const std::string restored = file + std::string(kRestored);
    struct stat st {};
    if (::lstat(restored.c_str(), &st) != 0) continue;  // moved already
    if (::unlink((file + "-journal").c_str()) != 0 && errno != ENOENT)
      return detail::error_of_system(errno);
    if (::rename(restored.c_str(), file.c_str()) != 0) return detail::error_of_system(errno);
  }
  if (Status s = sync_path(folder_name(directory), true); !s.ok()) return s.code();
  if (::unlink(in_dir(directory, kRestoreIntent).c_str()) != 0 && errno != ENOENT)
    return detail::error_of_system(errno);
  if (Status s = sync_path(folder_name(directory), true); !s.ok()) return s.code();
  return OK;
}

std::string read_small(const std::string& path, bool& ok) {
  ok = false;
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.fd < 0) return {};
  std::string text;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {};
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    if (text.size() > 64 * 1024) return {};
  }
  ok = true;
  return text;
}

}  // namespace

namespace detail {

int finish_restore(const Store& store) {
  const std::string& directory = store.directory();
  const std::string intent = in_dir(directory, kRestoreIntent);
  bool ok = false;
  const std::string text = read_small(intent, ok);
  if (ok) {
    const auto names = intent_files(text);
    // An intent is only ever in place whole (written under another name and renamed).
    if (!names.empty()) return apply_intent(directory, names);
    ::unlink(intent.c_str());
  } else if (errno != ENOENT) {
    return error_of_system(errno);
  }
  // A restore that never wrote its intent: its files are left out.
  for (const std::string& n : entries(folder_name(directory))) {
    if (ends_with(n, std::string(".DAT") + std::string(kRestored)))
      ::unlink(in_dir(directory, n).c_str());
  }
  ::unlink((intent + "-new").c_str());
  return OK;
}

void Connection::take_due_backup() {
  store_.backup_due_ = false;  // once a run, made or not
  const Status s = backup_of(*this, store_.directory(), store_.backups_, nullptr, nullptr);
  if (!s.ok() && store_.backup_failed_) store_.backup_failed_(s);
}

}  // namespace detail

std::vector<BackupEntry> list_backups(const std::string& directory) {
  std::vector<BackupEntry> out;
  const std::string folder = in_dir(directory, kBackupFolder);
  for (const std::string& n : complete(folder)) {
    const std::string dir = in_dir(folder, n);
    BackupEntry e{n, 0, 0};
    const CleanClose record = CleanClose::read(dir);
    for (const auto& [file, state] : record.files()) {
      struct stat st {};
      if (::stat(in_dir(dir, file).c_str(), &st) == 0) e.bytes += st.st_size;
      ++e.files;
    }
    out.push_back(e);
  }
  return out;
}

std::string backup_time(const std::string& name) {
  if (!backup_name(name)) return name;
  // 2027-01-02T10-40-12Z -> 2027-01-02 10:40:12 UTC
  return name.substr(0, 10) + " " + name.substr(11, 2) + ":" + name.substr(14, 2) + ":" +
         name.substr(17, 2) + " UTC";
}

Status keep_backup(Store& store, int keep, bool* made) {
  auto* conn = detail::Connection::of(store);
  if (!conn) return Status(RECORD_NOT_AVAILABLE);
  if (conn->depth() != 0) return Status(ACCESS_DENIED);
  conn->quiesce();
  return backup_of(*conn, store.directory(), keep, made, nullptr);
}

Status restore_backup(Catalogue& cat, const std::string name, int keep, std::string& kept) {
  kept.clear();
  Store& store = cat.store();
  const std::string& directory = store.directory();
  const std::string folder = in_dir(directory, kBackupFolder);
  const auto all = complete(folder);
  if (std::find(all.begin(), all.end(), name) == all.end()) return Status(FILE_NOT_FOUND);
  const std::string from = in_dir(folder, name);
  const CleanClose manifest = CleanClose::read(from);
  for (const auto& [file, state] : manifest.files()) {
    if (!ends_with(file, ".DAT")) return Status(INVALID_DATA_FILE);  // only record files
  }
  // The store held for the whole restore, also when no file of it could be opened.
  int code = OK;
  bool held = false;
  auto* conn = detail::Connection::acquire(store, code, &held);
  if (!conn) return Status(code != OK ? code : ACCESS_DENIED);
  const auto give_up = [&](Status s) {
    conn->release();
    return s;
  };
  if (conn->depth() != 0) return give_up(Status(ACCESS_DENIED));
  // The current state first, as a backup of its own (of the files that opened). Old
  // backups are dropped only once the one brought back is copied.
  conn->quiesce();
  if (Status s = backup_of(*conn, directory, keep, nullptr, &kept, false); !s.ok())
    return give_up(s);
  // Each file of the backup beside its original.
  std::vector<std::string> names;
  const auto discard = [&] {
    for (const auto& n : names) ::unlink((in_dir(directory, n) + std::string(kRestored)).c_str());
  };
  for (const auto& [file, state] : manifest.files()) {
    names.push_back(file);
    if (Status s = copy_bytes(in_dir(from, file), in_dir(directory, file) + std::string(kRestored));
        !s.ok()) {
      discard();
      return give_up(s);
    }
  }
  if (Status s = cat.close(); !s.ok()) {
    discard();
    return give_up(s);
  }
  // The moment of the restore: the intent in place.
  std::string intent(kIntentHeading);
  intent += '\n';
  for (const auto& n : names) intent += n + '\n';
  Status s = replace_file(in_dir(directory, kRestoreIntent), intent);
  if (s.ok()) s = sync_path(folder_name(directory), true);
  if (!s.ok()) {
    ::unlink(in_dir(directory, kRestoreIntent).c_str());
    discard();
    return give_up(s);
  }
  // The restored files are checked at their next open as any file changed elsewhere.
  for (const auto& n : names) conn->clean_closes().forget(n);
  code = apply_intent(directory, names);
  conn->release();
  if (code == OK && keep > 0) rotate(folder, keep);
  // An intent that could not be carried out to the end is finished at the next open.
  return Status(code);
}

}  // namespace kv::data
