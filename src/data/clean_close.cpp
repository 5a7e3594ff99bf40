/*
 * Turns a set of file states into a small text record and back, and takes those states from files
 * on disk. Reading goes from a bounded load through a strict parse, and a failure on the way gives
 * an empty record, so a doubtful record matches no file. Writing goes the other way: text, a
 * synced side file, a rename, then a sync of the directory. States come either through a handle
 * SQLite already has open or through a descriptor opened here, and both yield the same three
 * values.
 */
#include "data/clean_close.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>

#include "data/disk.hpp"
#include "data/sql.hpp"

namespace kv::data {

namespace {

constexpr std::string_view kHeading = "korven clean close 1";
constexpr std::size_t kMaxBytes = 64 * 1024;  // far more than a catalogue's files need

// An empty directory must give the bare name: with the slash added, the path would point at the
// root folder.
std::string in_dir(const std::string& directory, const std::string& name) {
  return directory.empty() ? name : directory + "/" + name;
}

// Owns one descriptor and closes it on every return path. Copying is deleted because two owners
// would close the same number twice.
struct Fd {
  int fd;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

// Blanks and line ends separate the fields of the record, so a name holding one could not be split
// back out.
bool plain_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
  return true;
}

template <class N>
bool number(std::string_view s, N& out) {
  // 20 characters fit the longest int64_t, "-9223372036854775808". The whole text must be
  // consumed, so "12x" is refused although from_chars reads 12 from it.
  if (s.empty() || s.size() > 20) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

Status system_failure() {
  return Status(detail::error_of_system(errno));
}

// The most significant byte comes first: 00 00 01 02 gives 1 * 256 + 2 = 258.
uint32_t counter_of(const unsigned char* c) {
  return static_cast<uint32_t>(c[0]) << 24 | static_cast<uint32_t>(c[1]) << 16 |
         static_cast<uint32_t>(c[2]) << 8 | c[3];
}

int64_t mtime_of(const struct stat& st) {
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

namespace detail {

std::optional<FileState> file_state(sqlite3_file* f, const std::string& path) {
  if (!f || !f->pMethods) return std::nullopt;
  sqlite3_int64 size = 0;
  // The counter is read through SQLite's own handle, since closing a second descriptor would drop
  // the process's locks. The size seen at the path must equal the size seen by the handle, or no
  // state is given.
  unsigned char c[4];
  struct stat st {};
  if (f->pMethods->xFileSize(f, &size) != SQLITE_OK || size < 100 ||
      f->pMethods->xRead(f, c, sizeof c, 24) != SQLITE_OK || ::stat(path.c_str(), &st) != 0 ||
      !S_ISREG(st.st_mode) || st.st_size != size) {
    return std::nullopt;
  }
  return FileState{counter_of(c), size, mtime_of(st)};
}

}  // namespace detail

std::optional<FileState> file_state(const std::string& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 100) return std::nullopt;
  unsigned char c[4];
  if (::pread(fd.fd, c, sizeof c, 24) != static_cast<ssize_t>(sizeof c)) return std::nullopt;
  return FileState{counter_of(c), st.st_size, mtime_of(st)};
}

std::optional<FileState> CleanClose::recorded(const std::string& file) const {
  const auto it = files_.find(file);
  if (it == files_.end()) return std::nullopt;
  return it->second;
}

std::string CleanClose::text() const {
  std::string out(kHeading);
  out += '\n';
  // The map iterates in name order, so equal records give identical text.
  for (const auto& [name, s] : files_) {
    out += name + ' ' + std::to_string(s.counter) + ' ' + std::to_string(s.size) + ' ' +
           std::to_string(s.mtime_ns) + '\n';
  }
  return out;
}

std::optional<CleanClose> CleanClose::parse(const std::string& text) {
  std::string_view rest(text);
  auto line = [&rest](std::string_view& out) {
    const auto nl = rest.find('\n');
    if (nl == std::string_view::npos) return false;  // a cut line: the record is incomplete
    out = rest.substr(0, nl);
    rest.remove_prefix(nl + 1);
    return true;
  };
  std::string_view l;
  if (!line(l) || l != kHeading) return std::nullopt;
  CleanClose r;
  while (!rest.empty()) {
    if (!line(l)) return std::nullopt;
    std::string_view part[4];
    for (int i = 0; i < 4; ++i) {
      const auto sp = l.find(' ');
      // The fourth part takes the whole remainder, so a surplus field ends up inside the time and
      // number() refuses it.
      part[i] = i == 3 ? l : l.substr(0, sp);
      if (i < 3) {
        if (sp == std::string_view::npos) return std::nullopt;
        l.remove_prefix(sp + 1);
      }
    }
    FileState s;
    if (!plain_name(part[0]) || !number(part[1], s.counter) || !number(part[2], s.size) ||
        !number(part[3], s.mtime_ns) || s.size < 0) {
      return std::nullopt;
    }
    const std::string name(part[0]);
    if (r.files_.count(name)) return std::nullopt;
    r.files_[name] = s;
  }
  return r;
}

CleanClose CleanClose::read(const std::string& directory) {
  Fd fd(::open(in_dir(directory, kFile).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.fd < 0) return {};
  // One byte over the limit is asked for, so that a file that is too long shows itself instead of
  // being cut to fit.
  std::string text(kMaxBytes + 1, '\0');
  std::size_t have = 0;
  while (have < text.size()) {
    const ssize_t n = ::read(fd.fd, text.data() + have, text.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {};
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  if (have > kMaxBytes) return {};
  text.resize(have);
  return parse(text).value_or(CleanClose{});
}

Status replace_file(const std::string& path, const std::string& bytes) {
  const std::string made = path + "-new";
  {
    Fd fd(::open(made.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (fd.fd < 0) return system_failure();
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd.fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        // The error is taken before unlink, which may overwrite errno.
        const Status failed = system_failure();
        ::unlink(made.c_str());
        return failed;
      }
      done += static_cast<std::size_t>(n);
    }
    // The bytes must be on disk before the rename, or a crash could leave the final name on
    // incomplete contents.
    if (::fsync(fd.fd) != 0) {
      const Status failed = system_failure();
      ::unlink(made.c_str());
      return failed;
    }
  }
  if (::rename(made.c_str(), path.c_str()) != 0) {
    const Status failed = system_failure();
    ::unlink(made.c_str());
    return failed;
  }
  return Status();
}

Status CleanClose::write(const std::string& directory) const {
  const std::string path = in_dir(directory, kFile);
  if (files_.empty()) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return system_failure();
    return Status();
  }
  // Written under a name of its own, synced, then moved over the old record and the
  // directory synced: a crash leaves the old record, the new one, or none.
  if (Status s = replace_file(path, text()); !s.ok()) return s;
  Fd dir(::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd < 0 || ::fsync(dir.fd) != 0) return system_failure();
  return Status();
}

}  // namespace kv::data
