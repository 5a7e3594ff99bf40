// The output of korven-export.
#include "exchange/export_output.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "data/catalogue_files.hpp"

namespace kv::exchange {

namespace {

namespace fs = std::filesystem;

std::string cannot(const std::string& shown, int error) {
  return shown + ": cannot be written (" + std::strerror(error) + ")";
}

// The path a chain of symbolic links ends at (path itself when it is no link); the last
// one's target need not exist.
fs::path end_of_links(fs::path p) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::vector<char> to(PATH_MAX + 1);
    const ssize_t n = ::readlink(p.c_str(), to.data(), PATH_MAX);
    if (n <= 0) break;
    const fs::path next(std::string(to.data(), static_cast<std::size_t>(n)));
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  return p;
}

// Makes a folder's entries durable.
void sync_folder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

// A buffer of its own over the descriptor: the first failed write is kept (its errno), and
// every write after it fails too, so that the stream goes bad and the export stops.
class ExportOutput::Buffer : public std::streambuf {
 public:
  explicit Buffer(int fd) : fd_(fd), data_(1 << 16) { setp(data_.data(), data_.data() + data_.size()); }
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return drain() ? 0 : -1; }

 private:
  bool drain() {
    if (error_ != 0) return false;
    const char* p = pbase();
    std::size_t left = static_cast<std::size_t>(pptr() - pbase());
    while (left > 0) {
      const ssize_t n = ::write(fd_, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error_ = n < 0 ? errno : EIO;
        return false;
      }
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    setp(data_.data(), data_.data() + data_.size());
    return true;
  }

  int fd_;
  std::vector<char> data_;
  int error_ = 0;
};

ExportOutput::ExportOutput() : stream_(nullptr) {}

ExportOutput::~ExportOutput() { abandon(); }

bool ExportOutput::open(const std::string& path, data::Catalogue& cat, std::string& error) {
  error.clear();
  if (path.empty() || path == "-") {
    shown_ = "standard output";
    fd_ = STDOUT_FILENO;
  } else {
    shown_ = path;
    if (data::catalogue_file(cat, path)) {
      error = path + ": is one of the catalogue's own files; name another file";
      return false;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      if (S_ISDIR(st.st_mode)) {
        error = path + ": is a folder; name a file in it";
        return false;
      }
      // A device, a FIFO: written in place, never created nor emptied.
      fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (fd_ < 0) {
        error = cannot(path, errno);
        return false;
      }
      own_fd_ = true;
    } else {
      // A regular file, or none yet: written beside the file that the links lead to, so
      // that the rename replaces that file and leaves the links.
      std::error_code ec;
      const fs::path end = end_of_links(path);
      const fs::path real = fs::weakly_canonical(fs::absolute(end, ec), ec);
      target_ = (ec ? end : real).string();
      partial_ = target_ + ".partial";
      ::unlink(partial_.c_str());  // what an export that was killed left
      fd_ = ::open(partial_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd_ < 0) {
        error = cannot(path, errno);
        partial_.clear();
        return false;
      }
      own_fd_ = true;
    }
  }
  buffer_ = std::make_unique<Buffer>(fd_);
  stream_.rdbuf(buffer_.get());
  stream_.clear();
  return true;
}

std::ostream& ExportOutput::stream() { return stream_; }

std::string ExportOutput::write_error() const {
  return buffer_ && buffer_->error() != 0 ? cannot(shown_, buffer_->error()) : std::string();
}

bool ExportOutput::finish(std::string& error) {
  error.clear();
  if (!buffer_) {
    error = shown_ + ": cannot be written (not open)";
    return false;
  }
  stream_.flush();
  if (!(error = write_error()).empty()) {
    abandon();
    return false;
  }
  // On disk before it counts as written: a file always, standard output when it is one.
  struct stat st {};
  const bool regular = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
  if (regular && ::fsync(fd_) != 0) {
    error = cannot(shown_, errno);
    abandon();
    return false;
  }
  if (own_fd_) {
    const int fd = fd_;
    fd_ = -1;
    own_fd_ = false;
    if (::close(fd) != 0 && errno != EINTR) {
      error = cannot(shown_, errno);
      abandon();
      return false;
    }
  }
  fd_ = -1;
  if (!partial_.empty()) {
    if (::rename(partial_.c_str(), target_.c_str()) != 0) {
      error = cannot(shown_, errno);
      abandon();
      return false;
    }
    partial_.clear();
    sync_folder(fs::path(target_).parent_path());
  }
  stream_.rdbuf(nullptr);
  buffer_.reset();
  return true;
}

void ExportOutput::abandon() {
  if (own_fd_ && fd_ >= 0) ::close(fd_);
  own_fd_ = false;
  fd_ = -1;
  if (!partial_.empty()) ::unlink(partial_.c_str());
  partial_.clear();
  stream_.rdbuf(nullptr);
  buffer_.reset();
}

}  // namespace kv::exchange
